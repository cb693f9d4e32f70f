        .section .vectors, "ax"
        .global _vectors
_vectors:
        .word   0x20004000
        .word   reset_handler
