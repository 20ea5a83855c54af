# Language levels, warnings and code generation, for every target of the project.
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_C_STANDARD 99)
set(CMAKE_C_EXTENSIONS OFF)

set(CMAKE_C_FLAGS_RELEASE "-O2 -DNDEBUG")
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG")
# "Checked" keeps assertions and line numbers, at a speed that the signal-processing tests can live with.
set(CMAKE_C_FLAGS_CHECKED "-O1 -g1")
set(CMAKE_CXX_FLAGS_CHECKED "-O1 -g1 -D_GLIBCXX_ASSERTIONS")

add_compile_options(-Wall -Wextra -Wshadow -Wconversion -Wno-sign-conversion -Wno-missing-field-initializers)
if(NETSPEECH_WERROR)
    add_compile_options(-Werror)
endif()

# Error records name their source module; the binaries do not carry the folder they were built in.
add_compile_options(-fmacro-prefix-map=${PROJECT_SOURCE_DIR}/=)
add_compile_options(-ffunction-sections)
add_link_options(LINKER:--gc-sections)

if(WIN32)
    # SSE2 arithmetic rounds as the native build does. Windows hosts align the stack to 4 bytes only.
    add_compile_options(-msse2 -mfpmath=sse -mstackrealign)
    add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX)
    add_link_options(-static)
else()
    set(CMAKE_POSITION_INDEPENDENT_CODE ON)
    # Version scripts hide everything but the exports, so calls inside a library may be inlined.
    add_compile_options(-fno-semantic-interposition)
endif()

if(NETSPEECH_SANITIZE)
    set(sanitizers -fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all)
    add_compile_options(${sanitizers} -fno-omit-frame-pointer)
    add_link_options(${sanitizers})
endif()
if(NETSPEECH_FUZZ)
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()
