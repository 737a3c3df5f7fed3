# Direct mode of surface displays and the key colour that keying shows through.
target_sources(divedu_objs PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ScreenPalette.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VgaSystemDirectMode.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VgaSystemKeyColor.cpp)
