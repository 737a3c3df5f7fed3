# The base display operations of the system object.
target_sources(divedu_objs PRIVATE ${CMAKE_CURRENT_LIST_DIR}/VgaSystemBaseDisplays.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VgaSystemBaseDisplayView.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VgaSystemBaseDisplayHooks.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VgaSystemBaseDisplayKeys.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VgaSystemBaseDisplayBuffers.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VgaSystemBaseHardwareView.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VgaSystemBaseCapture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VgaSystemBaseExternalSelect.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VgaSystemBaseUserWindows.cpp)
