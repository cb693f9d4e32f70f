; Keil assembler syntax, which the GNU assembler does not take: the
; import excludes this file from the build.
Stack_Size      EQU     0x00000400
                AREA    STACK, NOINIT, READWRITE, ALIGN=3
Stack_Mem       SPACE   Stack_Size
                END
