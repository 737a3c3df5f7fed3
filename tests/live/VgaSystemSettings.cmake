# Each writes and deletes qor.ini in the Windows directory, in a prefix of their own.
divedu_add_test(vga_system_settings_test WHITEBOX OWN_SETTINGS
    SOURCES live/VgaSystemSettingsTest.cpp LOCKS qorini)
# NT 4 runs without the end-of-grab hook for underlays by default.
divedu_add_test(vga_system_settings_test_nt40 WHITEBOX OWN_SETTINGS
    SOURCES live/VgaSystemSettingsTest.cpp LOCKS qorini)
target_compile_definitions(vga_system_settings_test_nt40 PRIVATE DIVEDU_HOOK_END_OF_GRAB_DEFAULT=0)
