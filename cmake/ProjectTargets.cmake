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

# ozra_target(<target>): the project's common settings for one of its own targets.
function(ozra_target target)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
        target_link_libraries(${target} INTERFACE ozra_common)
    else()
        target_link_libraries(${target} PUBLIC ozra_common)
    endif()
endfunction()

# ozra_add_gtest(<name> SOURCES ... [LIBS ...] [LABELS ...] [SLOW pattern ...]
#                [REALTIME pattern ...] [TIMEOUT s])
# One GoogleTest executable; its cases are discovered when ctest runs, and run
# with bin/ as working directory. Label slow tests "slow": LABELS slow for all
# cases, or SLOW with the GoogleTest filter patterns of the cases that take
# more than about 10 s (the others stay unlabelled). REALTIME names the cases
# that must keep pace with the clock (encoding or playing at frame rate,
# sound devices, thread lifetimes): "*" for all. They run alone (ctest
# RUN_SERIAL; ctest -j keeps them for when nothing else runs): on a two-core
# machine the live encoders fall behind the clock even with only one other
# test beside them. Slow cases carry a higher COST, so a parallel run starts
# them first instead of ending on them.
function(ozra_add_gtest name)
    cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;LABELS;SLOW;REALTIME" ${ARGN})
    if(NOT OZRA_BUILD_TESTS)
        return()
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} ozra_common GTest::gtest GTest::gtest_main
                          GTest::gmock)
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 300)
    endif()
    set(realtime_props RUN_SERIAL ON)
    set(slow_props LABELS slow COST 200)
    set(props TIMEOUT ${ARG_TIMEOUT})
    if(ARG_LABELS)
        list(APPEND props LABELS "${ARG_LABELS}")
    endif()
    if(ARG_REALTIME STREQUAL "*")
        list(APPEND props ${realtime_props})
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
        set(realtime_labels "")
        if(labels)
            set(realtime_labels LABELS "${labels}")
        endif()
        gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
                             WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin
                             TEST_FILTER "${realtime}"
                             PROPERTIES TIMEOUT ${ARG_TIMEOUT} ${realtime_labels} ${realtime_props})
        list(APPEND excluded ${ARG_REALTIME})
    endif()
    if(ARG_SLOW)
        list(JOIN ARG_SLOW ":" slow_filter)
        if(excluded)
            list(JOIN excluded ":" minus)
            string(APPEND slow_filter "-${minus}")
        endif()
        gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
                             WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin
                             TEST_FILTER "${slow_filter}"
                             PROPERTIES TIMEOUT ${ARG_TIMEOUT} ${slow_props})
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
