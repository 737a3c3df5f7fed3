divedu_add_family_tests(os_version_test FAMILIES xp win98 nt40 win2k SOURCES vga/OsVersionTest.cpp)
