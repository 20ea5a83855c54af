# The three kinds of library in the project: static cores, delivered libraries and plug-ins.
include(GNUInstallDirs)

set(NETSPEECH_BIN_DIR ${PROJECT_BINARY_DIR}/bin)
if(WIN32)
    set(NETSPEECH_INSTALL_PLUGINDIR ${CMAKE_INSTALL_BINDIR})
else()
    set(NETSPEECH_INSTALL_PLUGINDIR ${CMAKE_INSTALL_LIBDIR}/zpk) # where the toolkit looks by itself
endif()

# The public headers. They are all that a plug-in or a host sees.
add_library(public_headers INTERFACE)
target_include_directories(public_headers INTERFACE $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>)

# Internal headers are included by their path from the top of the tree.
add_library(internal_headers INTERFACE)
target_include_directories(internal_headers INTERFACE ${PROJECT_SOURCE_DIR})
target_link_libraries(internal_headers INTERFACE public_headers)

# How the C++ of a plug-in is compiled. A plug-in reports failures by status, and the runtime's exception support would
# stay behind in the host each time that the DLL is unloaded (platform/win32/plugin_allocation.cpp).
set(PLUGIN_COMPILE_OPTIONS $<$<COMPILE_LANGUAGE:CXX>:-fno-exceptions>)

# How a Windows library is linked. Each DLL carries its own copy of the runtime, which a host may load and unload any
# number of times. The runtime of the compiler's POSIX-threads build brings a threads library: the unwinder's frame
# registration at load makes it take a thread-local storage slot and a record of the calling thread, and nothing gives
# them back at unload, so a process runs out of slots after about a thousand loads. The same compiler's Windows-threads
# build has a runtime that takes neither (its unwinder keeps one semaphore handle per load); the libraries link it, and
# -no-pthread makes the link fail if anything still needs the threads library. Programs keep the POSIX-threads
# runtime, for std::thread.
if(WIN32)
    string(REGEX REPLACE "-posix$" "-win32" windows_threads_compiler ${CMAKE_CXX_COMPILER})
    find_program(NETSPEECH_WINDOWS_THREADS_CXX NAMES ${windows_threads_compiler} NO_CACHE REQUIRED)
    execute_process(COMMAND ${NETSPEECH_WINDOWS_THREADS_CXX} -dumpversion OUTPUT_VARIABLE windows_threads_version
                    OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND ${NETSPEECH_WINDOWS_THREADS_CXX} -print-libgcc-file-name OUTPUT_VARIABLE libgcc
                    OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    if(NOT windows_threads_version VERSION_EQUAL CMAKE_CXX_COMPILER_VERSION)
        message(FATAL_ERROR "${NETSPEECH_WINDOWS_THREADS_CXX} is version ${windows_threads_version}, "
                            "${CMAKE_CXX_COMPILER} ${CMAKE_CXX_COMPILER_VERSION}")
    endif()
    cmake_path(GET libgcc PARENT_PATH windows_threads_runtime)
    set(LIBRARY_LINK_OPTIONS -no-pthread -L${windows_threads_runtime})
endif()

# add_core_library(<name> SOURCES ... [LIBRARIES ...])
# A static library: the body of a delivered library, and what its unit tests link.
function(add_core_library name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LIBRARIES")
    add_library(${name} STATIC ${arg_SOURCES})
    target_link_libraries(${name} PUBLIC internal_headers ${arg_LIBRARIES})
endfunction()

# Makes the names in an export list, and nothing else, visible in a library. Each line of the list is
#
#     <ordinal or -> <name> <bytes of stdcall arguments, or cdecl> [decorated | posix]
#
# "decorated" exports _name@bytes on Windows; "posix" marks a function that Windows does not have.
function(export_only target list)
    cmake_path(ABSOLUTE_PATH list)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${list})
    file(STRINGS ${list} rows REGEX "^ *[-0-9]")
    foreach(row IN LISTS rows)
        if(NOT row MATCHES "^ *(-|[0-9]+) +([A-Za-z0-9_]+) +([0-9]+|cdecl) *(decorated|posix)?$")
            message(FATAL_ERROR "${list}: cannot read \"${row}\"")
        endif()
        set(ordinal "${CMAKE_MATCH_1}")
        set(name "${CMAKE_MATCH_2}")
        set(bytes "${CMAKE_MATCH_3}")
        set(mark "${CMAKE_MATCH_4}")

        string(APPEND globals "    ${name};\n")
        if(mark STREQUAL "posix")
            continue()
        endif()
        set(symbol ${name})
        if(NOT bytes STREQUAL "cdecl")
            string(APPEND symbol "@${bytes}")
        endif()
        if(mark STREQUAL "decorated")
            set(name "_${symbol}")
        endif()
        set(number "")
        if(NOT ordinal STREQUAL "-")
            set(number " @${ordinal}")
        endif()
        string(APPEND export_lines "    \"${name}\"=${symbol}${number}\n")
        string(APPEND import_lines "    ${symbol}${number} == \"${name}\"\n")
    endforeach()

    if(WIN32)
        set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}.def)
        file(GENERATE OUTPUT ${script} CONTENT "EXPORTS\n${export_lines}")
        target_link_options(${target} PRIVATE ${script} LINKER:--disable-stdcall-fixup)

        # The import library, which maps the compiler's symbols to those names, is made apart. The linker could do both
        # from the second form, but would then sort the DLL's names by symbol, and the loader's search would miss some.
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "SHARED_LIBRARY")
            set(import_script ${CMAKE_CURRENT_BINARY_DIR}/${target}.imports.def)
            file(GENERATE OUTPUT ${import_script} CONTENT "EXPORTS\n${import_lines}")
            add_custom_command(TARGET ${target} POST_BUILD VERBATIM
                COMMAND ${CMAKE_DLLTOOL} --input-def ${import_script} --dllname $<TARGET_FILE_NAME:${target}>
                        --output-lib $<TARGET_LINKER_FILE:${target}> --temp-prefix ${target})
        endif()
    else()
        set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}.map)
        file(GENERATE OUTPUT ${script} CONTENT "{\n  global:\n${globals}  local: *;\n};\n")
        target_link_options(${target} PRIVATE LINKER:--version-script=${script} LINKER:--as-needed)
        if(NOT NETSPEECH_FUZZ) # clang leaves its sanitizers' symbols to the executable
            target_link_options(${target} PRIVATE LINKER:--no-undefined)
        endif()
    endif()
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${script})
endfunction()

# Installs a delivered library, with its place in the CMake package and a pkg-config file that can move with it.
function(install_library name folder host_definition)
    string(JOIN / library_dir ${CMAKE_INSTALL_LIBDIR} ${folder})
    string(JOIN / dll_dir ${CMAKE_INSTALL_BINDIR} ${folder})
    install(TARGETS ${name} EXPORT netspeech
            RUNTIME DESTINATION ${dll_dir} LIBRARY DESTINATION ${library_dir} ARCHIVE DESTINATION ${library_dir})

    get_target_property(file_name ${name} OUTPUT_NAME)
    file(RELATIVE_PATH prefix_from_pkgconfig ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
    string(REGEX REPLACE "/$" "" prefix_from_pkgconfig ${prefix_from_pkgconfig})
    if(host_definition)
        set(host_flags " -D${host_definition}")
    endif()
    configure_file(${PROJECT_SOURCE_DIR}/cmake/library.pc.in ${name}.pc @ONLY)
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${name}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endfunction()

# add_delivered_library(<name> EXPORTS <list> SOURCES ... [LIBRARIES ...] [OUTPUT_NAME <name>] [FOLDER <below bin>]
#                       [HOST_DEFINITION <macro=value that its header needs>])
# <name>.dll or lib<name>.so in bin/. Whoever links it gets the public headers and nothing more.
function(add_delivered_library name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "EXPORTS;OUTPUT_NAME;FOLDER;HOST_DEFINITION" "SOURCES;LIBRARIES")
    if(NOT arg_OUTPUT_NAME)
        set(arg_OUTPUT_NAME ${name})
    endif()
    add_library(${name} SHARED ${arg_SOURCES})
    target_link_libraries(${name} PUBLIC public_headers PRIVATE internal_headers ${arg_LIBRARIES})
    export_only(${name} ${arg_EXPORTS})
    set_target_properties(${name} PROPERTIES
        OUTPUT_NAME ${arg_OUTPUT_NAME}
        RUNTIME_OUTPUT_DIRECTORY ${NETSPEECH_BIN_DIR}/${arg_FOLDER}
        LIBRARY_OUTPUT_DIRECTORY ${NETSPEECH_BIN_DIR}/${arg_FOLDER}
        ARCHIVE_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/lib/${arg_FOLDER})
    if(WIN32)
        set_target_properties(${name} PROPERTIES PREFIX "")
        target_link_options(${name} PRIVATE ${LIBRARY_LINK_OPTIONS})
        target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/platform/win32/runtime_release.cpp)
    endif()
    target_compile_definitions(${name} INTERFACE ${arg_HOST_DEFINITION})
    install_library(${name} "${arg_FOLDER}" "${arg_HOST_DEFINITION}")
endfunction()

# add_plugin(<name> SOURCES ... [LIBRARIES ...] [DIRECTORY <folder>] [EXPORTS <list>])
# <name>.sdx, in bin/ and installed, unless another folder is given. A static library that holds a plug-in's C++ must be
# compiled with PLUGIN_COMPILE_OPTIONS as well, and the plug-in's own SOURCES must name a C++ file for it to take the
# allocation functions of platform/win32/plugin_allocation.cpp.
function(add_plugin name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "DIRECTORY;EXPORTS" "SOURCES;LIBRARIES")
    if(NOT arg_EXPORTS)
        set(arg_EXPORTS ${PROJECT_SOURCE_DIR}/cmake/plugin.exports)
    endif()
    add_library(${name} MODULE ${arg_SOURCES})
    target_compile_options(${name} PRIVATE ${PLUGIN_COMPILE_OPTIONS})
    if(WIN32)
        target_link_options(${name} PRIVATE ${LIBRARY_LINK_OPTIONS})
    endif()
    if(WIN32 AND arg_SOURCES MATCHES "\\.cpp(;|$)")
        target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/platform/win32/plugin_allocation.cpp)
    endif()
    target_link_libraries(${name} PRIVATE public_headers ${arg_LIBRARIES})
    export_only(${name} ${arg_EXPORTS})
    if(NOT arg_DIRECTORY)
        set(arg_DIRECTORY ${NETSPEECH_BIN_DIR})
        install(TARGETS ${name} LIBRARY DESTINATION ${NETSPEECH_INSTALL_PLUGINDIR})
    endif()
    set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX .sdx LIBRARY_OUTPUT_DIRECTORY ${arg_DIRECTORY})
endfunction()
