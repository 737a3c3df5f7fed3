# Selection and drawing of extended displays.
target_sources(divedu_objs PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/VgaSystemSelectionPaths.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VgaSystemPassThroughSelect.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WindowEventHooks.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WindowEventHandlers.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WindowPaints.cpp)
