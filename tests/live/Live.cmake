# The display state's lock, on both Windows families (Windows 9x cannot try a critical section).
divedu_add_family_tests(display_state_test FAMILIES xp win98
    SOURCES live/DisplayStateTest.cpp)
# Rectangles, the geometry record and the board's zoom limits.
divedu_add_test(live_geometry_test WHITEBOX SOURCES live/GeometryTest.cpp)
# Extended buffers through the linked driver behind the stand-in core.
divedu_add_test(extended_buffers_test WHITEBOX SOURCES live/ExtendedBuffersTest.cpp
    LOCKS desktop)
# Extended displays on one monitor, two and without DirectDraw; they write qor.ini.
divedu_add_family_tests(extended_displays_test FAMILIES xp dual win7 OWN_SETTINGS
    SOURCES live/ExtendedDisplaysTest.cpp LOCKS desktop qorini)
# The operations, controls, hooks and remote functions of extended displays, on one monitor and
# on two (where hooks are refused).
divedu_add_family_tests(extended_display_ops_test FAMILIES xp dual
    SOURCES live/ExtendedDisplayOpsTest.cpp LOCKS desktop)
# Grab buffers and the image modules on a display's state, and the priority levels; they write
# qor.ini.
divedu_add_test(grab_buffers_test WHITEBOX OWN_SETTINGS SOURCES live/GrabBuffersTest.cpp
    LOCKS desktop qorini)
# The view conversion of buffers that are not 8 bits per element, on the stand-in core's buffers
# and the stand-in VEROD.DLL.
divedu_add_test(view_conversion_test WHITEBOX SOURCES live/ViewConversionTest.cpp
    LOCKS desktop)
# Direct mode of a keying display, the direct path into the overlay's memory and the key colour,
# on a 32-bit desktop and on an 8-bit palette desktop; they write qor.ini.
divedu_add_family_tests(direct_mode_test FAMILIES xp depth8 OWN_SETTINGS
    SOURCES live/DirectModeTest.cpp LOCKS desktop qorini)
# The no-tearing triple buffer on a display's state, an ordinary display standing in for the
# board output; one test writes qor.ini.
divedu_add_test(no_tearing_test WHITEBOX OWN_SETTINGS SOURCES live/NoTearingTest.cpp
    LOCKS desktop qorini)
# Selection into extended displays, the selection without a window, the window-event hooks and
# their races with command threads.
divedu_add_test(extended_selection_test WHITEBOX SOURCES live/ExtendedSelectionTest.cpp
    ${DIVEDU_RESOURCE_OBJECT} LOCKS desktop)
add_dependencies(extended_selection_test divedu_resources)
# The live display engine end to end through the command interface: the view modes in L's
# window, a keying display in direct mode, and on an 8-bit palette desktop its key; they write
# qor.ini.
divedu_add_family_tests(live_display_test FAMILIES xp depth8 OWN_SETTINGS
    SOURCES live/LiveDisplayTest.cpp LOCKS desktop qorini)
