# The video-memory map and its heaps, and VGA identification with its sources (settings file,
# display-driver escapes, PCI scan, registry, known modes). VgaInfo.cpp is listed with the
# adapters.
target_sources(divedu_objs PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/LinearHeap.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VideoMemoryMap.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VgaSettingsFile.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VgaInfoSettings.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VgaInfoEscapes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VgaPciScan.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VgaHicolorRegistry.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VgaInfoGuesses.cpp)
