# CORVANE_SANITIZE=address instruments with AddressSanitizer and UndefinedBehaviorSanitizer,
# CORVANE_SANITIZE=thread with ThreadSanitizer; applied to everything the project compiles.
if(CORVANE_SANITIZE STREQUAL "address")
  set(corvane_sanitizer_flags -fsanitize=address,undefined -fno-sanitize-recover=all
                              -fno-omit-frame-pointer)
elseif(CORVANE_SANITIZE STREQUAL "thread")
  set(corvane_sanitizer_flags -fsanitize=thread -fno-omit-frame-pointer)
elseif(NOT CORVANE_SANITIZE STREQUAL "")
  message(FATAL_ERROR "CORVANE_SANITIZE must be empty, address or thread")
endif()
if(corvane_sanitizer_flags)
  add_compile_options(${corvane_sanitizer_flags})
  add_link_options(${corvane_sanitizer_flags})
endif()

if(CORVANE_BUILD_FUZZERS)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang" OR NOT CORVANE_SANITIZE STREQUAL "address")
    message(FATAL_ERROR "CORVANE_BUILD_FUZZERS needs clang and CORVANE_SANITIZE=address")
  endif()
endif()
