# The driver's resources, compiled with windres into an object of their own: linked into
# DIVEDU.DLL, and into the white-box tests that open display windows (static mode takes the
# resources from the program).
set(DIVEDU_RESOURCE_OBJECT ${CMAKE_BINARY_DIR}/divedu-resources.o CACHE INTERNAL "")
file(GLOB divedu_resource_files ${CMAKE_CURRENT_LIST_DIR}/*.bmp ${CMAKE_CURRENT_LIST_DIR}/*.ico)
add_custom_command(
    OUTPUT ${DIVEDU_RESOURCE_OBJECT}
    COMMAND ${CMAKE_RC_COMPILER} -O coff -I ${CMAKE_CURRENT_LIST_DIR}
            -i ${CMAKE_CURRENT_LIST_DIR}/Divedu.rc -o ${DIVEDU_RESOURCE_OBJECT}
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/Divedu.rc ${divedu_resource_files})
add_custom_target(divedu_resources DEPENDS ${DIVEDU_RESOURCE_OBJECT})
