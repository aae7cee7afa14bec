# Helpers shared by every folder's CMakeLists.

# Sanitized tests, and the programs they start, get exit codes of the sanitizers' own (97 for
# AddressSanitizer and its leak check, 98 for UndefinedBehaviorSanitizer), so a report in a child
# can never pass for an expected exit code 1.
set(Z8_SANITIZER_ENV)
if(Z8_SANITIZE)
  set(Z8_SANITIZER_ENV
    "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1:exitcode=97"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:exitcode=98"
    "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tools/lsan.supp:print_suppressions=0")
endif()

# z8_add_test(<name> SOURCES <files...> LIBS <targets...> [ENV <VAR=value...>])
# One GoogleTest executable; each TEST becomes its own CTest case.
function(z8_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;ENV" ${ARGN})
  # Every test program turns the fatal report's message box off for itself and its children.
  add_executable(${name} ${T_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/no_message_box.cpp)
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    Z8_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    Z8_BINARY_DIR="${PROJECT_BINARY_DIR}")
  # The environment goes in through `env`: gtest_discover_tests would split an ENVIRONMENT list.
  set(emulator env SDL_AUDIODRIVER=dummy ${Z8_SANITIZER_ENV} ${T_ENV})
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${emulator}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600)
endfunction()

# z8_add_fuzzer(<name> SOURCES <files...> LIBS <targets...>)
function(z8_add_fuzzer name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  set_property(GLOBAL APPEND PROPERTY Z8_FUZZERS ${name})
endfunction()
