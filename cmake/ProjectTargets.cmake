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

# Unity builds of the heaviest program libraries (mostly Qt widgets and
# media): their sources are compiled in batches of OZRA_UNITY_BATCH, each
# batch one compiler run, which parses the shared headers (Qt, FFmpeg, the
# standard library) once per batch instead of once per file. The ci and asan
# presets turn it on; incremental work keeps it off, as a change to one file
# then recompiles its batch. A library joins the list once its files compile
# together; a file whose file-local names clash with another's of its batch
# is compiled on its own (OZRA_UNITY_SEPARATE_SOURCES, relative to the
# repository).
option(OZRA_UNITY_BUILD "Compile the listed libraries' sources in batches" OFF)
set(OZRA_UNITY_BATCH 6 CACHE STRING "Sources per unity batch")
set(OZRA_UNITY_TARGETS
    preview_window ui_kit ui_widgets ui_account localmedia_player localmedia_playlist
    shell_core receivers_applecable receivers_androidwifi receivers_ssdp vcam_core
    account_core airplay_frontend platform_portdriver platform_usb vmic_core audiodriver_core
    livestream_encoders_device livestream_publisher_dialog media_castview airplay_lib
    shell_usbwatch receivers_usbdriver shell_audiodevices shell_cables launcher_core media_mic
    livestream_encoders_localmedia livestream_encoders_common livestream_encoders_audio
    media_decoder shell_hub media_transformer platform_window mdns_core shell_support
    livestream_publisher_endpoints platform_process livestream_publisher_rtmp media_audio
    media_session)
set(OZRA_UNITY_SEPARATE_SOURCES
    airplay/crypto/Srp.cpp
    airplay/pairing/Pairing.cpp
    airplay/server/Httpd.cpp
    airplay/streams/RaopBuffer.cpp
    airplay/streams/RaopRtpMirror.cpp
    launcher/LauncherProcesses.cpp
    livestream/encoders/device/DeviceRtmpVideoSource.cpp
    localmedia/player/LocalMediaClock.cpp
    localmedia/playlist/PlaylistPanel.cpp
    localmedia/playlist/VideoListItem.cpp
    platform/usb/SimulatedBusClient.cpp
    preview/LocalPlaybackHost.cpp
    preview/camera/CameraControls.cpp
    receivers/androidwifi/OzraAudioTcpServer.cpp
    receivers/androidwifi/OzraVideoSocketClientHandler.cpp
    ui/account/updatewidget.cpp
    ui/dialogs/testNotification.cpp)

# ozra_target(<target>): the project's common settings for one of its own targets.
function(ozra_target target)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
        target_link_libraries(${target} INTERFACE ozra_common)
    else()
        target_link_libraries(${target} PUBLIC ozra_common)
    endif()
    if(OZRA_UNITY_BUILD AND target IN_LIST OZRA_UNITY_TARGETS)
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON
                                                   UNITY_BUILD_BATCH_SIZE ${OZRA_UNITY_BATCH})
        get_target_property(sources ${target} SOURCES)
        foreach(source IN LISTS sources)
            get_filename_component(absolute ${source} ABSOLUTE)
            file(RELATIVE_PATH relative ${OZRA_SOURCE_ROOT} ${absolute})
            if(relative IN_LIST OZRA_UNITY_SEPARATE_SOURCES)
                set_source_files_properties(${source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
            endif()
        endforeach()
    endif()
endfunction()

# The test programs of the sanitizer subset (label "sanitize": every parser
# of outside input and the media road), built alone by scripts/sanitize.sh.
add_custom_target(ozra_sanitize_tests)

# The precompiled headers the test programs share: tests/pch/TestPch.h
# (GoogleTest and the standard library, about half of a test file's compile
# time) and, for those linking Qt, tests/pch/TestQtPch.h (the same and Qt
# Core). GCC uses a precompiled header only when -fpic/-fpie and the macros
# its headers read match those it was built with, so there is one per
# combination the test programs use: without Qt (-fPIE or -fPIC), and with
# Qt (which brings -fPIC), with or without QT_NO_MESSAGELOGCONTEXT. Every
# test program defines _REENTRANT, as those linking SDL do. CMake adds
# -Winvalid-pch, so a mismatch is an error in ci instead of a silently slow
# build. Clang rejects a precompiled header built under other macros instead
# of ignoring it, so the fuzz preset goes without.
option(OZRA_TEST_PCH "Share precompiled headers among the test programs" ON)
if(OZRA_BUILD_TESTS)
    add_library(ozra_test_flags INTERFACE)
    target_compile_definitions(ozra_test_flags INTERFACE _REENTRANT)
    if(OZRA_TEST_PCH AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        # GCC 12 reports libstdc++'s string copies inlined into test code as
        # out of bounds (GCC bugs 105329, 105651), more often when the
        # headers come precompiled; those warnings say nothing about tests.
        if(CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
            target_compile_options(ozra_test_flags INTERFACE
                $<$<COMPILE_LANGUAGE:CXX>:-Wno-array-bounds -Wno-stringop-overflow
                                           -Wno-stringop-overread -Wno-restrict>)
        endif()
        set(pch_source ${OZRA_SOURCE_ROOT}/tests/pch/TestPch.cpp)
        foreach(variant IN ITEMS pie pic qt qt_nolog)
            set(pch ozra_test_pch_${variant})
            add_library(${pch} OBJECT EXCLUDE_FROM_ALL ${pch_source})
            target_link_libraries(${pch} PRIVATE ozra_common ozra_test_flags GTest::gtest
                                                 GTest::gmock)
            set(header TestPch.h)
            if(variant MATCHES "^qt")
                target_link_libraries(${pch} PRIVATE Qt6::Core)
                set(header TestQtPch.h)
            endif()
            target_precompile_headers(${pch} PRIVATE
                $<$<COMPILE_LANGUAGE:CXX>:${OZRA_SOURCE_ROOT}/tests/pch/${header}>)
        endforeach()
        # An object library compiles as -fPIC.
        set_target_properties(ozra_test_pch_pie PROPERTIES POSITION_INDEPENDENT_CODE OFF)
        target_compile_options(ozra_test_pch_pie PRIVATE -fPIE)
        target_compile_definitions(ozra_test_pch_qt_nolog PRIVATE QT_NO_MESSAGELOGCONTEXT)
    endif()
endif()

# ozra_use_test_pch(<test>): gives a test program the shared precompiled
# header that matches what it compiles with, found by walking what it links.
# Called once every target exists (deferred to the end of the top
# directory), as a test may link targets defined after it.
function(ozra_use_test_pch name)
    set(pending ${name})
    set(seen "")
    set(pic OFF)
    set(qt OFF)
    set(nolog OFF)
    while(pending)
        list(POP_FRONT pending item)
        if(item IN_LIST seen OR NOT TARGET ${item})
            continue()
        endif()
        list(APPEND seen ${item})
        get_target_property(aliased ${item} ALIASED_TARGET)
        if(aliased)
            list(APPEND pending ${aliased})
            continue()
        endif()
        if(item MATCHES "^Qt6::")
            set(qt ON)
        endif()
        if(item STREQUAL name)
            set(prefix "")
        else()
            set(prefix INTERFACE_)
        endif()
        get_target_property(options ${item} ${prefix}COMPILE_OPTIONS)
        get_target_property(definitions ${item} ${prefix}COMPILE_DEFINITIONS)
        get_target_property(libs ${item} ${prefix}LINK_LIBRARIES)
        if("${options}" MATCHES "-fPIC|-fpic")
            set(pic ON)
        endif()
        if("${definitions}" MATCHES "QT_NO_MESSAGELOGCONTEXT")
            set(nolog ON)
        endif()
        if(libs)
            list(APPEND pending ${libs})
        endif()
    endwhile()
    if(qt AND nolog)
        set(variant qt_nolog)
    elseif(qt)
        set(variant qt)
    elseif(pic)
        set(variant pic)
    else()
        set(variant pie)
    endif()
    target_precompile_headers(${name} REUSE_FROM ozra_test_pch_${variant})
endfunction()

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
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} ozra_common ozra_test_flags GTest::gtest
                          GTest::gtest_main GTest::gmock)
    if(TARGET ozra_test_pch_pic)
        cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]] \
                                  CALL ozra_use_test_pch [[${name}]])")
    endif()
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
