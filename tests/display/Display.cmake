# Displays in the driver's own window through the stand-in core and the real DLL.
divedu_add_test(display_own_window_test SOURCES display/DisplayOwnWindowTest.cpp LIBS qor_app)
