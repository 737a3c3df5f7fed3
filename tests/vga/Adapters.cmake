# The adapter list as each Windows family builds it, on one monitor and on two.
divedu_add_family_tests(adapter_list_test FAMILIES xp win98 nt40 win2k win7 dual
    SOURCES vga/AdapterListTest.cpp)

# Enumeration rules through the DirectDraw interposer; the NT 4 escapes of a scripted driver;
# the DirectDraw pixel-format maps.
divedu_add_test(adapter_enumeration_test WHITEBOX SOURCES vga/AdapterEnumerationTest.cpp)
divedu_add_test(adapter_list_escapes_test_nt40 WHITEBOX SOURCES vga/AdapterListNt4Test.cpp)
divedu_add_test(ddraw_format_test WHITEBOX SOURCES vga/DDrawFormatTest.cpp)

# The driver's construction over the adapters: XP on one monitor, NT 4 with a scripted two-head
# board, Windows 7, XP on two monitors. They write qor.ini (in a prefix of their own).
divedu_add_family_tests(vga_system_driver_test OWN_SETTINGS FAMILIES xp nt40 win7 dual
    SOURCES vga/VgaSystemDriverTest.cpp LOCKS qorini)

# Black-box: the seams patch DIVEDU.DLL as the stand-in core loads it.
divedu_add_test(dll_seams_test SOURCES vga/DllSeamsTest.cpp LOCKS qorini)
