# The DirectDraw surface's companions: clippers, palettes and the overlay key.
target_sources(divedu_objs PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/DDrawClipper.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DDrawPalette.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OverlayKey.cpp)
