# What `cmake --install` lays out besides the libraries and plug-ins: the headers and the CMake package.
include(CMakePackageConfigHelpers)

set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/netspeech)

install(DIRECTORY include/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(TARGETS public_headers EXPORT netspeech INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT netspeech NAMESPACE netspeech:: FILE netspeech-config.cmake DESTINATION ${package_dir})

write_basic_package_version_file(netspeech-config-version.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/netspeech-config-version.cmake DESTINATION ${package_dir})
