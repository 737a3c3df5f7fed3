# The video-memory heaps and map, and VGA identification from each of its sources: Windows XP,
# and Windows 98 for the display-driver probe, the PCI system walk and the registry's format.
divedu_add_test(video_memory_map_test WHITEBOX SOURCES vga/VideoMemoryMapTest.cpp)
foreach(family xp win98)
    if(family STREQUAL "xp")
        set(name vga_info_test)
    else()
        set(name vga_info_test_${family})
    endif()
    string(TOUPPER ${family} upper)
    divedu_add_test(${name} WHITEBOX SOURCES vga/VgaInfoTest.cpp LOCKS qorini)
    target_compile_definitions(${name} PRIVATE DIVEDU_FAMILY_${upper})
endforeach()
