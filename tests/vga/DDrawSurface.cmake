# The DirectDraw surface, clipper and overlay key on Wine behind the interposer; once on the
# 32-bit desktop and once on a 16-bit one (for the key's colour matching).
divedu_add_test(ddraw_surface_test WHITEBOX SOURCES vga/DDrawSurfaceTest.cpp)
divedu_add_test(ddraw_surface_test_depth16 WHITEBOX SOURCES vga/DDrawSurfaceTest.cpp)
target_compile_definitions(ddraw_surface_test_depth16 PRIVATE DIVEDU_DEPTH16)
