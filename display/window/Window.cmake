# The display-window object, its window thread, window procedure and list of open windows.
target_sources(divedu_objs PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/DisplayList.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DisplayWindow.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ShowMainWndProc.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WindowControl.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WindowGeometry.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WindowMenus.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WindowOpenClose.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WindowOverlaySelection.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WindowPainting.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WindowPalette.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WindowSelection.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WindowStateControls.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WindowThread.cpp)
include(${CMAKE_CURRENT_LIST_DIR}/geometry/Geometry.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/image/Image.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/hooks/Hooks.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/capture/Capture.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/subclass/Subclass.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/tracking/Tracking.cmake)
