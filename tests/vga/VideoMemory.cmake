# The video-memory heaps and map, and VGA identification from each of its sources: Windows XP,
# and Windows 98 for the display-driver probe, the PCI system walk and the registry's format.
divedu_add_test(video_memory_map_test WHITEBOX SOURCES vga/VideoMemoryMapTest.cpp)
divedu_add_family_tests(vga_info_test FAMILIES xp win98 SOURCES vga/VgaInfoTest.cpp LOCKS qorini)
