// The web process extension's file as the build made it, in the client's
// read-only data (GtkWebExtension::Image). QV_WEB_EXTENSION_FILE is its path.
#ifndef QV_WEB_EXTENSION_FILE
#error "QV_WEB_EXTENSION_FILE names the built extension"
#endif

__asm__(".section .rodata\n"
        ".balign 16\n"
        ".global qv_web_extension_image\n"
        ".global qv_web_extension_image_end\n"
        "qv_web_extension_image:\n"
        ".incbin \"" QV_WEB_EXTENSION_FILE "\"\n"
        "qv_web_extension_image_end:\n"
        ".byte 0\n"
        ".previous\n");
