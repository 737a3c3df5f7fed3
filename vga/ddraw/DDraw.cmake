# The DirectDraw wrappers: device, surface, clipper, palette, overlay key, the display
# driver's command surface and the list of live flip chains.
target_sources(divedu_objs PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/DDrawClipper.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DDrawDevice.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DDrawGuids.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DDrawPalette.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DDrawSurface.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DriverCommandSurface.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LiveSurfaces.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OverlayKey.cpp)
