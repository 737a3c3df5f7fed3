# Reads the settings: never beside a test that writes qor.ini.
divedu_add_test(system_items_test WHITEBOX SOURCES vga/SystemItemsTest.cpp LOCKS qorini)
divedu_add_test(system_items_test_win7 WHITEBOX SOURCES vga/SystemItemsWin7Test.cpp LOCKS qorini)
divedu_add_test(system_items_seam_test WHITEBOX SOURCES vga/SystemItemsSeamTest.cpp LOCKS qorini)
# Two monitors. Its prefix is copied from the main one when first needed, qor.ini included.
divedu_add_test(system_items_test_dual WHITEBOX SOURCES vga/SystemItemsDualTest.cpp LOCKS qorini)
