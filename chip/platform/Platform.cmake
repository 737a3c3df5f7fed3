# PCI configuration space, the register and frame-buffer mappings and the timed wait.
target_sources(divedu_objs PRIVATE ${CMAKE_CURRENT_LIST_DIR}/PlatformAccess.cpp)
