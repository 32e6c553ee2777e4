# `cmake --install` puts the library, its public headers, a CMake package (find_package(Corvane)
# giving Corvane::corvane) and a pkg-config file (corvane.pc) under the prefix.
include(CMakePackageConfigHelpers)

install(TARGETS corvane EXPORT CorvaneTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY include/corvane DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

set(corvane_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/Corvane)
install(EXPORT CorvaneTargets NAMESPACE Corvane:: DESTINATION ${corvane_cmake_dir})
# A static library leaves its own dependencies to the consumer's link: the package and the
# pkg-config file name them then; a shared one needs only the threads library.
if(BUILD_SHARED_LIBS)
  set(CORVANE_STATIC_DEPENDENCIES OFF)
  set(CORVANE_PC_REQUIRES_PRIVATE "")
  set(CORVANE_PC_LIBS_PRIVATE "")
else()
  set(CORVANE_STATIC_DEPENDENCIES ON)
  set(CORVANE_PC_REQUIRES_PRIVATE "sqlite3 libcurl libcrypto libutf8proc libxml-2.0")
  set(CORVANE_PC_LIBS_PRIVATE "-lSQLiteCpp -lstdc++ -lm -ldl")
endif()
configure_package_config_file(cmake/CorvaneConfig.cmake.in
  ${PROJECT_BINARY_DIR}/CorvaneConfig.cmake INSTALL_DESTINATION ${corvane_cmake_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/CorvaneConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/CorvaneConfig.cmake
              ${PROJECT_BINARY_DIR}/CorvaneConfigVersion.cmake
        DESTINATION ${corvane_cmake_dir})

configure_file(cmake/corvane.pc.in ${PROJECT_BINARY_DIR}/corvane.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/corvane.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
