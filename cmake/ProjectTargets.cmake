# Settings shared by every target of the project, through the interface target
# ozra_common: warning flags and the repository root as include directory
# (headers are included as "platform/shm/SharedSection.h", "vcam/...").
add_library(ozra_common INTERFACE)
get_filename_component(OZRA_SOURCE_ROOT ${CMAKE_CURRENT_LIST_DIR} DIRECTORY)
target_include_directories(ozra_common INTERFACE ${OZRA_SOURCE_ROOT})
target_compile_options(ozra_common INTERFACE
    $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra -Wno-missing-field-initializers>
    $<$<COMPILE_LANGUAGE:C>:-Wall -Wextra>)
target_link_libraries(ozra_common INTERFACE Threads::Threads)
if(OZRA_WERROR)
    target_compile_options(ozra_common INTERFACE -Werror)
endif()

# Links with lld where it is installed: it links the test programs and the
# program several times faster than GNU ld.
option(OZRA_LLD "Link with lld when it is installed" ON)
find_program(OZRA_LLD_PROGRAM ld.lld)
if(OZRA_LLD AND OZRA_LLD_PROGRAM)
    add_link_options(-fuse-ld=lld)
endif()

# ozra_target(<target>): the project's common settings for one of its own targets.
function(ozra_target target)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
        target_link_libraries(${target} INTERFACE ozra_common)
    else()
        target_link_libraries(${target} PUBLIC ozra_common)
    endif()
endfunction()

# The test programs of the sanitizer subset (label "sanitize": every parser
# of outside input and the media road), built alone by scripts/sanitize.sh.
add_custom_target(ozra_sanitize_tests)

# ozra_add_gtest(<name> SOURCES ... [LIBS ...] [LABELS ...] [SLOW pattern ...]
#                [REALTIME pattern ...] [RESOURCE_LOCK name] [TIMEOUT s])
# One GoogleTest executable; its cases are discovered when ctest runs, and run
# with bin/ as working directory. Label slow tests "slow": LABELS slow for all
# cases, or SLOW with the GoogleTest filter patterns of the cases that take
# more than about 10 s (the others stay unlabelled). REALTIME names the cases
# that must keep pace with the clock (encoding or playing at frame rate,
# sound devices, thread lifetimes): "*" for all. They run alone (ctest
# RUN_SERIAL; ctest -j keeps them for when nothing else runs): on a two-core
# machine the live encoders fall behind the clock even with only one other
# test beside them. Slow cases carry a higher COST, so a parallel run starts
# them first instead of ending on them. Cases that hold a machine-wide
# resource name it in RESOURCE_LOCK; ctest never runs two cases with the same
# lock at once. The programs of the sanitizer subset carry the label
# "sanitize".
function(ozra_add_gtest name)
    cmake_parse_arguments(ARG "" "TIMEOUT;RESOURCE_LOCK" "SOURCES;LIBS;LABELS;SLOW;REALTIME"
                          ${ARGN})
    if(NOT OZRA_BUILD_TESTS)
        return()
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} ozra_common GTest::gtest GTest::gtest_main
                          GTest::gmock)
    if("sanitize" IN_LIST ARG_LABELS)
        add_dependencies(ozra_sanitize_tests ${name})
    endif()
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 300)
    endif()
    set(common_props TIMEOUT ${ARG_TIMEOUT})
    if(ARG_RESOURCE_LOCK)
        list(APPEND common_props RESOURCE_LOCK "${ARG_RESOURCE_LOCK}")
    endif()
    set(props ${common_props})
    if(ARG_LABELS)
        list(APPEND props LABELS "${ARG_LABELS}")
    endif()
    if(ARG_REALTIME STREQUAL "*")
        list(APPEND props RUN_SERIAL ON)
        set(ARG_REALTIME "")
    elseif("slow" IN_LIST ARG_LABELS)
        list(APPEND props COST 200)
    endif()
    set(excluded "")
    if(ARG_REALTIME)
        list(JOIN ARG_REALTIME ":" realtime)
        set(labels ${ARG_LABELS})
        foreach(pattern IN LISTS ARG_REALTIME)
            if(pattern IN_LIST ARG_SLOW)
                list(APPEND labels slow)
            endif()
        endforeach()
        set(realtime_props ${common_props} RUN_SERIAL ON)
        if(labels)
            list(REMOVE_DUPLICATES labels)
            list(APPEND realtime_props LABELS "${labels}")
        endif()
        gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
                             WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin
                             TEST_FILTER "${realtime}"
                             PROPERTIES ${realtime_props})
        list(APPEND excluded ${ARG_REALTIME})
    endif()
    if(ARG_SLOW)
        list(JOIN ARG_SLOW ":" slow_filter)
        if(excluded)
            list(JOIN excluded ":" minus)
            string(APPEND slow_filter "-${minus}")
        endif()
        set(slow_labels slow ${ARG_LABELS})
        list(REMOVE_DUPLICATES slow_labels)
        gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
                             WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin
                             TEST_FILTER "${slow_filter}"
                             PROPERTIES ${common_props} LABELS "${slow_labels}" COST 200)
        list(APPEND excluded ${ARG_SLOW})
    endif()
    set(filter "")
    if(excluded)
        list(JOIN excluded ":" minus)
        set(filter TEST_FILTER "-${minus}")
    endif()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
                         WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin
                         ${filter}
                         PROPERTIES ${props})
endfunction()

# ozra_add_fuzzer(<name> SOURCES ... LIBS ...): a libFuzzer target, built only
# with clang. The fuzz preset compiles every target with coverage and the
# sanitizers, so the parser libraries in LIBS are instrumented as well; the
# fuzzer itself links libFuzzer's main. List it in scripts/fuzz.sh.
function(ozra_add_fuzzer name)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        return()
    endif()
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    ozra_target(${name})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
endfunction()
