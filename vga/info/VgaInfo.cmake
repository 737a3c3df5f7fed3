# VGA identification and its sources: settings files, display-driver escapes, PCI scan,
# registry, known modes.
target_sources(divedu_objs PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/VgaHicolorRegistry.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VgaInfo.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VgaInfoEscapes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VgaInfoGuesses.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VgaInfoSettings.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VgaPciScan.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VgaSettingsFile.cpp)
