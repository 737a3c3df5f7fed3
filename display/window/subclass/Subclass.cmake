# User windows: the exported hook procedures and their return stubs, subclassing and the
# pending list, the automatic child displays and the bodies of the hook procedures.
target_sources(divedu_objs PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/HookParentMessages.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HookProcedures.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HookWndMessages.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ModuleHold.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PendingUnsubclassList.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Subclassing.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UserWindows.cpp)
