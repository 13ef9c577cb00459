# How our own libraries, programs, tests and benchmarks are declared. All of them take:
#
#   FOLDER     where the sources are, subfolders included (default: the current folder)
#   EXCLUDE    a regular expression for sources that belong to another target
#   LIBRARIES  what the target and its users link
#   PRIVATE    what only the target itself links
#   DEPENDS    programs and files that it needs when it runs
#   PCH        the precompiled header: juce (default), webrtc, tests or none

include(GoogleTest)

set(CORVANE_WARNINGS -Wall -Wextra -Wno-missing-field-initializers -Werror)

function(corvane_add_precompiled_header name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LIBRARIES;HEADERS")
    set(source "${PROJECT_BINARY_DIR}/pch/${name}.cpp")
    file(CONFIGURE OUTPUT "${source}" CONTENT "")
    add_library(corvane_pch_${name} OBJECT EXCLUDE_FROM_ALL "${source}")
    target_link_libraries(corvane_pch_${name} PRIVATE corvane_juce ${arg_LIBRARIES})
    target_precompile_headers(corvane_pch_${name} PRIVATE
        <algorithm> <array> <atomic> <chrono> <condition_variable> <deque> <functional> <map> <memory> <mutex>
        <optional> <span> <string> <thread> <vector> <juce_audio_utils/juce_audio_utils.h> ${arg_HEADERS})

    # The precompiled file differs from one checkout to the next, so ccache is given this to compare in its place.
    # The headers inside it are among each source's dependencies, and so are still compared.
    file(CONFIGURE OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/corvane_pch_${name}.dir/cmake_pch.hxx.pch.sum"
        CONTENT "${name}")
endfunction()

corvane_add_precompiled_header(juce)
corvane_add_precompiled_header(webrtc LIBRARIES corvane_webrtc HEADERS <api/peer_connection_interface.h>)

function(corvane_configure_target target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "FOLDER;EXCLUDE;PCH" "LIBRARIES;PRIVATE;DEPENDS")

    cmake_path(ABSOLUTE_PATH arg_FOLDER BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" OUTPUT_VARIABLE folder)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}" "${folder}/*.cpp")
    if(arg_EXCLUDE)
        list(FILTER sources EXCLUDE REGEX "${arg_EXCLUDE}")
    endif()

    target_sources(${target} PRIVATE ${sources})
    target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}/src")
    target_compile_options(${target} PRIVATE ${CORVANE_WARNINGS})
    target_link_libraries(${target} PUBLIC ${arg_LIBRARIES} PRIVATE ${arg_PRIVATE})

    if(arg_DEPENDS)
        add_dependencies(${target} ${arg_DEPENDS})
    endif()

    if(NOT arg_PCH)
        set(arg_PCH juce)
    endif()
    if(NOT arg_PCH STREQUAL "none")
        target_precompile_headers(${target} REUSE_FROM corvane_pch_${arg_PCH})
    endif()
endfunction()

# The static library corvane_<name>.
function(corvane_add_library name)
    add_library(corvane_${name} STATIC)
    corvane_configure_target(corvane_${name} FOLDER . ${ARGN})
endfunction()

# An executable compiled as position-independent code like the libraries, so that it shares their precompiled headers.
function(corvane_add_executable name folder)
    add_executable(${name})
    corvane_configure_target(${name} FOLDER . ${ARGN})
    target_compile_options(${name} PRIVATE -fPIC)
    set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE OFF RUNTIME_OUTPUT_DIRECTORY "${folder}")
endfunction()

# A program that we ship.
function(corvane_add_program name)
    corvane_add_executable(${name} "${CORVANE_BIN_DIR}" ${ARGN})
    install(TARGETS ${name} DESTINATION bin)
endfunction()

# The test program <name>_tests, from the folder <name>. CTest runs each of its tests as a process of its own.
# PROCESSORS is how many of CTest's parallel jobs one test counts for; TIMEOUT is in seconds.
function(corvane_add_tests name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "PROCESSORS;TIMEOUT" "")
    if(NOT arg_PROCESSORS)
        set(arg_PROCESSORS 1)
    endif()
    if(NOT arg_TIMEOUT)
        set(arg_TIMEOUT 300)
    endif()

    corvane_add_executable(${name}_tests "${CORVANE_TEST_DIR}" FOLDER ${name} PCH tests ${arg_UNPARSED_ARGUMENTS})
    target_link_libraries(${name}_tests PRIVATE corvane_test_main)
    gtest_discover_tests(${name}_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
        TEST_PREFIX "${name}." PROPERTIES TIMEOUT ${arg_TIMEOUT} PROCESSORS ${arg_PROCESSORS})
endfunction()

# The Google Benchmark program <name>_bench, from the folder <name>.
function(corvane_add_benchmarks name)
    corvane_add_executable(${name}_bench "${PROJECT_BINARY_DIR}/bench" FOLDER ${name} ${ARGN})
    target_link_libraries(${name}_bench PRIVATE benchmark::benchmark_main corvane_test_support)
endfunction()
