# divedu_add_test(<name> SOURCES <files...> [WHITEBOX] [LIBS <targets...>] [LOCKS <resources...>])
#
# A GoogleTest executable run under Wine by CTest. WHITEBOX links the driver's sources as a
# static library; without it the test talks to DIVEDU.DLL only through the stand-in core, the
# way the library does. A name ending in _win98, _win95, _nt40, _win2k or _win7 runs with that
# Windows version, and one ending in _dual (or _dual_<version>) on two monitors
# (scripts/wine-run.sh). LOCKS names shared resources (the Windows directory's
# qor.ini, for instance) so that CTest never runs two of their users at once. OWN_SETTINGS marks
# a test that changes qor.ini in the Windows directory: it runs in a copy of the prefix of its
# own, so that the tests beside it read the settings they expect.
function(divedu_add_test name)
    cmake_parse_arguments(ARG "WHITEBOX;OWN_SETTINGS" "" "SOURCES;LIBS;LOCKS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
    target_link_libraries(${name} PRIVATE test_support gtest gtest_main ${ARG_LIBS})
    if(ARG_WHITEBOX)
        target_link_libraries(${name} PRIVATE divedu_static)
    else()
        add_dependencies(${name} DIVEDU)
    endif()
    add_dependencies(${name} QOR VEROD)
    add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
    set_tests_properties(${name} PROPERTIES TIMEOUT 300)
    if(ARG_LOCKS)
        set_tests_properties(${name} PROPERTIES RESOURCE_LOCK "${ARG_LOCKS}")
    endif()
    if(ARG_OWN_SETTINGS)
        set_tests_properties(${name} PROPERTIES ENVIRONMENT "DIVEDU_OWN_SETTINGS=1")
    endif()
endfunction()

# divedu_add_family_tests(<name> FAMILIES <xp|win98|nt40|win2k|win7|dual ...> SOURCES <files...>
#                         [LIBS <targets...>] [LOCKS <resources...>])
#
# One white-box executable per family, from the same sources: <name> for xp and <name>_<family>
# for the others, so that wine-run.sh gives each its Windows version or its two monitors. Each
# is compiled with DIVEDU_FAMILY_<FAMILY> defined, for the expectations that differ.
function(divedu_add_family_tests name)
    cmake_parse_arguments(ARG "OWN_SETTINGS" "" "FAMILIES;SOURCES;LIBS;LOCKS" ${ARGN})
    set(settings)
    if(ARG_OWN_SETTINGS)
        set(settings OWN_SETTINGS)
    endif()
    foreach(family ${ARG_FAMILIES})
        if(family STREQUAL "xp")
            set(test ${name})
        else()
            set(test ${name}_${family})
        endif()
        divedu_add_test(${test} WHITEBOX ${settings} SOURCES ${ARG_SOURCES} LIBS ${ARG_LIBS}
                        LOCKS ${ARG_LOCKS})
        string(TOUPPER ${family} upper)
        target_compile_definitions(${test} PRIVATE DIVEDU_FAMILY_${upper})
    endforeach()
endfunction()
