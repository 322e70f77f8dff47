# tolm_add_library(<name> [FILES ...] [EXCLUDE ...] [PUBLIC_LIBRARIES ...] [PRIVATE_LIBRARIES ...])
# A static library of every .cpp in the calling folder, or of the FILES named, less the files in EXCLUDE;
# headers are included as "<Folder>/<Type>.h" from src/.
function(tolm_add_library name)
    cmake_parse_arguments(ARG "" "" "FILES;EXCLUDE;PUBLIC_LIBRARIES;PRIVATE_LIBRARIES" ${ARGN})
    if(ARG_FILES)
        list(TRANSFORM ARG_FILES PREPEND "${CMAKE_CURRENT_SOURCE_DIR}/" OUTPUT_VARIABLE sources)
        set(headers "")
    else()
        file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
        file(GLOB headers CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
    endif()
    if(ARG_EXCLUDE)
        list(TRANSFORM ARG_EXCLUDE PREPEND "${CMAKE_CURRENT_SOURCE_DIR}/")
        list(REMOVE_ITEM sources ${ARG_EXCLUDE})
        list(REMOVE_ITEM headers ${ARG_EXCLUDE})
    endif()
    add_library(${name} STATIC ${sources} ${headers})
    target_include_directories(${name} PUBLIC "${TOLM_SOURCE_ROOT}")
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBRARIES} PRIVATE ${ARG_PRIVATE_LIBRARIES})
endfunction()

# tolm_add_test_executable(<name> LABEL <label> LIBRARIES ... [WIDGETS])
# One GoogleTest executable of every .cpp in the calling folder; each test case becomes a CTest test
# carrying the label, so that `ctest -L <label>` runs one area.
function(tolm_add_test_executable name)
    cmake_parse_arguments(ARG "WIDGETS" "LABEL" "LIBRARIES" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
    add_executable(${name} ${sources})
    if(ARG_WIDGETS)
        set(test_main tolm_test_main_widgets)
    else()
        set(test_main tolm_test_main)
    endif()
    target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} tolm_testsupport ${test_main} GTest::gmock GTest::gtest)
    target_compile_definitions(${name} PRIVATE TOLM_TEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                                               TOLM_TEST_BINARY_DIR="${CMAKE_BINARY_DIR}")
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        PROPERTIES LABELS ${ARG_LABEL} TIMEOUT 120 ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# tolm_add_benchmark(<name> LIBRARIES ...)
# One Google Benchmark executable of every .cpp in the calling folder. Benchmarks are built with the rest
# but run by hand (scripts/bench), never as tests.
function(tolm_add_benchmark name)
    cmake_parse_arguments(ARG "" "" "LIBRARIES" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
    add_executable(${name} ${sources})
    target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} benchmark::benchmark)
endfunction()
