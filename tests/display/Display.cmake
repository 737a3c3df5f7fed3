# Tests that read pixels of their windows, or count them, share the one desktop: the lock
# "desktop" keeps one test's windows from covering another's.
# Displays in the driver's own window through the stand-in core and the real DLL.
divedu_add_test(display_own_window_test SOURCES display/DisplayOwnWindowTest.cpp LIBS qor_app
    LOCKS desktop)
# The same through the linked driver: refusals, failed thread starts, lifetimes of the window
# object against its window thread, and DirectDraw painting behind the interposer.
divedu_add_test(display_lifetime_test WHITEBOX SOURCES display/DisplayLifetimeTest.cpp
    ${DIVEDU_RESOURCE_OBJECT} LOCKS desktop)
add_dependencies(display_lifetime_test divedu_resources)
# On an 8-bit palette desktop.
divedu_add_test(display_depth8 SOURCES display/DisplayDepth8Test.cpp LIBS qor_app)
# Zoom, scroll bars and keys, pan, the region of interest and the display LUT of the own window.
divedu_add_test(display_view_test SOURCES display/DisplayViewTest.cpp LIBS qor_app
    LOCKS desktop)
# The DIB maker, the geometry services, and the bounds of the LUT pass and the palette storage.
divedu_add_test(display_image_test WHITEBOX SOURCES display/DisplayImageTest.cpp
    ${DIVEDU_RESOURCE_OBJECT} LOCKS desktop)
add_dependencies(display_image_test divedu_resources)
# The clip list of an uncovered window, with a DirectDraw clipper and (Windows 7) without.
divedu_add_test(display_clip_test SOURCES display/DisplayClipTest.cpp LIBS qor_app
    LOCKS desktop)
divedu_add_test(display_clip_test_win7 SOURCES display/DisplayClipTest.cpp LIBS qor_app
    LOCKS desktop)
# The DirectDraw blitter behind the interposer's command surfaces.
divedu_add_test(dd_blitter_test WHITEBOX SOURCES display/DdBlitterTest.cpp)
# User hook functions: display, window and message events.
divedu_add_test(display_hook_test SOURCES display/DisplayHookTest.cpp LIBS qor_app
    LOCKS desktop)
# The vertical-sync hook over the emulated vertical blank, and refused without DirectDraw. Its
# thread reads the scan line without pause, as the product does: it keeps to the desktop lock so
# that it does not slow the tests that wait for painted pixels.
divedu_add_test(display_vsync_test SOURCES display/DisplayVSyncTest.cpp LIBS qor_app
    LOCKS desktop)
divedu_add_test(display_vsync_test_win7 SOURCES display/DisplayVSyncTest.cpp LIBS qor_app
    LOCKS desktop)
# Window-display controls and inquiries through the linked driver.
divedu_add_test(display_control_test WHITEBOX SOURCES display/DisplayControlTest.cpp
    ${DIVEDU_RESOURCE_OBJECT} LOCKS desktop)
add_dependencies(display_control_test divedu_resources)
# Keys, colour-conversion and underlay buffers, overlay buffers and buffer hooks.
divedu_add_test(display_key_test WHITEBOX SOURCES display/DisplayKeyTest.cpp
    ${DIVEDU_RESOURCE_OBJECT} LOCKS desktop)
add_dependencies(display_key_test divedu_resources)
# Desktop capture into the shown buffer, and the capture header of palette-index buffers.
divedu_add_test(display_capture_test WHITEBOX SOURCES display/DisplayCaptureTest.cpp
    ${DIVEDU_RESOURCE_OBJECT} LOCKS desktop)
add_dependencies(display_capture_test divedu_resources)
# Remote display functions through the stand-in core's senders: selections without a window,
# their refusals, and the control and inquiry functions.
divedu_add_test(display_remote_test SOURCES display/DisplayRemoteTest.cpp LIBS qor_app
    LOCKS desktop)
# Displays in the application's own windows: subclassing, MDI and automatic child displays,
# shared and foreign-subclassed windows, and races of those windows against command threads.
divedu_add_test(display_user_window_test SOURCES display/DisplayUserWindowTest.cpp LIBS qor_app
    LOCKS desktop)
# The displays' road to the board outputs, with a recording double in place of the functions;
# and the refusal of a 16-bit desktop.
divedu_add_test(board_output_road_test WHITEBOX SOURCES display/BoardOutputRoadTest.cpp
    ${DIVEDU_RESOURCE_OBJECT})
add_dependencies(board_output_road_test divedu_resources)
divedu_add_test(board_output_road_test_depth16 WHITEBOX SOURCES display/BoardOutputRoadTest.cpp
    ${DIVEDU_RESOURCE_OBJECT})
add_dependencies(board_output_road_test_depth16 divedu_resources)
# Window tracking of a display in the application's window through the stand-in hook DLL, with
# clippers that see the windows over it: clip events, console windows, keys, full-window drag.
divedu_add_test(display_user_tracking_test SOURCES display/DisplayTrackingTest.cpp LIBS qor_app
    LOCKS desktop)
