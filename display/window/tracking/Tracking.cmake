# Window tracking through the system-hook DLL DUREZARE.dll, imported by ordinal.
target_sources(divedu_objs PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/SysHook.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WindowTracking.cpp)
