# Buffers of a VGA system through the stand-in core and the real DLL.
divedu_add_test(vga_buffer_test SOURCES vga/VgaBufferTest.cpp LIBS qor_app)
