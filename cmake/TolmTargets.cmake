# tolm_add_library(<name> SOURCES ... [PUBLIC_LIBRARIES ...] [PRIVATE_LIBRARIES ...])
# A library whose headers are included as "<Folder>/<Type>.h" from src/.
function(tolm_add_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBRARIES;PRIVATE_LIBRARIES" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC "${TOLM_SOURCE_ROOT}")
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBRARIES} PRIVATE ${ARG_PRIVATE_LIBRARIES})
endfunction()

# tolm_add_test_executable(<name> LABEL <label> SOURCES ... LIBRARIES ... [WIDGETS])
# One GoogleTest executable per library folder; each test case becomes a CTest test carrying the label.
function(tolm_add_test_executable name)
    cmake_parse_arguments(ARG "WIDGETS" "LABEL" "SOURCES;LIBRARIES" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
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
