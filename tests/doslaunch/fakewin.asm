; A stand-in for Windows' WIN.COM in the launcher's tests.
;
; It writes to C:\WINRAN.TXT its own path as MS-DOS gives it (argument 0, after the
; environment), CR LF, and then its command tail as it lies in the PSP: the length byte
; at 80h, the text and the CR that ends it. Then it ends with exit code 42 so the tests
; can see the launcher pass the code on. The tests copy it as WIN.EXE too: MS-DOS loads
; a file without an MZ header as a .COM whatever its name.

        bits 16
        cpu 8086
        org 100h

EXIT_CODE equ 42

        mov ah, 3Ch
        xor cx, cx
        mov dx, output_name
        int 21h
        jc done
        mov [handle], ax

        ; Argument 0: after the environment's strings, their empty terminator and a count.
        mov es, [2Ch]
        xor di, di
        xor al, al
        mov cx, 8000h
        cld
skip_variable:
        cmp [es:di], al
        je end_of_variables
        repne scasb
        jmp skip_variable
end_of_variables:
        add di, 3
        mov dx, di
        mov cx, 0FFFFh
        repne scasb
        sub di, dx
        dec di
        mov cx, di                  ; length of argument 0
        push ds
        mov ax, es
        mov ds, ax
        mov ah, 40h
        mov bx, [cs:handle]
        int 21h
        pop ds

        mov ah, 40h
        mov bx, [handle]
        mov cx, 2
        mov dx, crlf
        int 21h

        mov cl, [80h]
        xor ch, ch
        add cx, 2                   ; the length byte and the CR
        mov ah, 40h
        mov bx, [handle]
        mov dx, 80h
        int 21h

        mov ah, 3Eh
        mov bx, [handle]
        int 21h
done:
        mov ax, 4C00h + EXIT_CODE
        int 21h

output_name:    db 'C:\WINRAN.TXT', 0
crlf:           db 13, 10
handle:         dw 0
