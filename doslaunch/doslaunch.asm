; DEVEZAR.EXE, MS-DOS part: the launcher.
;
; When the clock's executable is started from the MS-DOS command line instead of from
; Windows, MS-DOS runs this small real-mode program. It starts Windows with the path of
; "devezar.exe" in the launcher's own directory as the command line, so that Windows
; comes up and runs the clock:
;
;   1. Give back the memory MS-DOS handed us beyond our image (INT 21h 4Ah, resize the
;      block at the PSP); without it there is no room for EXEC.
;   2. Take argument 0, the full path of the running file, which MS-DOS 3.0 and later put
;      after the environment: the environment segment is the word at PSP:2Ch, its strings
;      end with an empty string (a double NUL), then a word count, then the path.
;   3. Copy it into the 120-byte path buffer (at most 119 characters and a NUL), find the
;      last backslash and put "devezar.exe" after it, so the buffer names that file in the
;      launcher's directory whatever the running file is called. When there is no
;      backslash (no argument 0 before MS-DOS 3.0), or the result would not fit in the
;      buffer, the buffer holds "devezar.exe" alone and Windows looks for it in the
;      current directory.
;   4. Look for "win" the way the C run-time's execlp does for a name with neither path
;      nor extension: WIN.COM, then WIN.EXE, in the current directory, then in each PATH
;      entry in order (entries are separated by ';', empty ones are skipped, and no
;      backslash is added after one that already ends in '\', '/' or ':'). Each candidate
;      is tried with EXEC (INT 21h 4B00h); the parameter block gives the environment
;      (0: a copy of ours), the command tail (a length byte, " " and the path, then CR)
;      and two blank FCBs. "File not found", "path not found", "access denied" and
;      "invalid drive" move on to the next candidate; any other error ends the search.
;   5. When "win" ran and returned, end with its exit code (INT 21h 4Dh, then 4Ch).
;   6. Otherwise write "This program requires Microsoft Windows" and CR LF to standard
;      output (INT 21h 40h on handle 1) and end with exit code 1 (INT 21h 4Ch).
;
; The file is one MZ executable with a hand-written header and no relocations: code, data
; and stack share one segment, so CS = DS = SS and every offset below is from its start.
; The header is 64 bytes with the relocation table offset at 40h and a zero word at 3Ch,
; the shape a Windows executable's MS-DOS part has; the offset of the Windows header goes
; into that word when the launcher is placed in front of the Windows program.
;
; Assembled with -DTEST_ARG0='...' the launcher takes that text as argument 0 instead of
; the one in the environment and checks a guard area after the path buffer before EXEC.
; The tests use that build to reach lengths that MS-DOS paths never reach.

        bits 16
        cpu 8086

HEADER_SIZE     equ 64
STACK_SIZE      equ 512
PATH_SIZE       equ 120             ; the path buffer: 119 characters and a NUL
CANDIDATE_SIZE  equ 128             ; a directory, '\', "WIN.COM" and a NUL
WIN_NAME_SIZE   equ 8               ; "WIN.COM" or "WIN.EXE" with its NUL
TAIL_SIZE       equ 128             ; a command tail: length byte, up to 126 characters, CR
ENV_LIMIT       equ 8000h           ; an MS-DOS environment never exceeds 32 KB

EXIT_NO_WINDOWS equ 1

; Errors of EXEC after which the search goes on with the next candidate.
ERROR_FILE_NOT_FOUND    equ 2
ERROR_PATH_NOT_FOUND    equ 3
ERROR_ACCESS_DENIED     equ 5
ERROR_INVALID_DRIVE     equ 15

; ---------------------------------------------------------------------------------------
; MZ header

section header start=0

        db 'MZ'
        dw file_size % 512          ; bytes in the last 512-byte page (0: a full page)
        dw (file_size + 511) / 512  ; pages in the file, the last one counted
        dw 0                        ; relocation entries
        dw HEADER_SIZE / 16         ; header size in paragraphs
        dw extra_paragraphs         ; minimum memory after the image: bss and stack
        dw 0FFFFh                   ; maximum: MS-DOS gives us the largest block
        dw 0                        ; SS, relative to the image
        dw stack_top                ; SP
        dw 0                        ; checksum
        dw start                    ; IP
        dw 0                        ; CS, relative to the image
        dw HEADER_SIZE              ; offset of the (empty) relocation table
        dw 0                        ; overlay number
        times 3Ch - ($ - $$) db 0
        dd 0                        ; offset of the Windows header, set when placed
        times HEADER_SIZE - ($ - $$) db 0

; ---------------------------------------------------------------------------------------
; Code

section image follows=header vstart=0

image_start:
start:
        mov ax, cs
        mov ds, ax
        mov [psp_segment], es
        cld

        call shrink_memory
        jc no_windows
        call build_program_path
        call build_command_tail
%ifdef TEST_ARG0
        call check_guard
%endif
        call search_and_run         ; returns only when "win" was not started

no_windows:
        mov ah, 40h
        mov bx, 1
        mov cx, message_length
        mov dx, message
        int 21h
        mov ax, 4C00h + EXIT_NO_WINDOWS
        int 21h

; Keep the PSP, the image and the stack; give the rest back. CF set on failure.
shrink_memory:
        mov bx, stack_top + 15
        mov cl, 4
        shr bx, cl                  ; paragraphs from the image start to the stack top
        mov ax, cs
        sub ax, [psp_segment]
        add bx, ax                  ; plus the PSP in front of the image
        mov es, [psp_segment]
        mov ah, 4Ah
        int 21h
        ret

; Fill path_buffer with the path of "devezar.exe" next to the running file.
build_program_path:
        call find_argument0         ; ES:SI = argument 0, or CF when there is none
        jc .bare_name
        mov di, path_buffer
        mov cx, PATH_SIZE
.copy:
        mov al, [es:si]
        mov [di], al
        inc si
        inc di
        test al, al
        jz .copied
        loop .copy
        jmp .bare_name              ; no NUL within PATH_SIZE bytes: too long to keep
.copied:
        mov si, path_buffer
        xor bx, bx                  ; the last backslash seen, 0 for none
.scan:
        lodsb
        test al, al
        jz .scanned
        cmp al, '\'
        jne .scan
        mov bx, si                  ; just after the backslash
        jmp .scan
.scanned:
        test bx, bx
        jz .bare_name
        cmp bx, path_buffer + PATH_SIZE - program_name_size
        ja .bare_name               ; "devezar.exe" would run past the buffer
        mov di, bx
        jmp .put_name
.bare_name:
        mov di, path_buffer
.put_name:
        push ds
        pop es
        mov si, program_name
        mov cx, program_name_size
        rep movsb
        ret

; ES:SI = argument 0 of this program; CF set when MS-DOS gave none.
find_argument0:
%ifdef TEST_ARG0
        push ds
        pop es
        mov si, test_argument0
        clc
        ret
%else
        mov es, [psp_segment]
        mov ax, [es:2Ch]
        test ax, ax
        jz .none
        mov es, ax
        xor di, di
        mov cx, ENV_LIMIT
        xor al, al
.variable:
        cmp [es:di], al
        je .end_of_variables
        repne scasb                 ; past this string's NUL
        jne .none                   ; no NUL before the limit
        jmp .variable
.end_of_variables:
        cmp word [es:di + 1], 0     ; the count of strings that follow
        je .none
        lea si, [di + 3]
        clc
        ret
.none:
        stc
        ret
%endif

; Fill command_tail with " ", the path buffer's text and CR.
build_command_tail:
        push ds
        pop es
        mov si, path_buffer
        mov di, command_tail + 1
        mov al, ' '
        stosb
.copy:
        lodsb
        test al, al
        jz .done
        stosb
        jmp .copy
.done:
        mov byte [di], 0Dh
        mov ax, di
        sub ax, command_tail + 1
        mov [command_tail], al
        ret

%ifdef TEST_ARG0
; Stop with exit code 3 when anything was written past the path buffer.
check_guard:
        mov si, path_guard
        mov cx, path_guard_size
.next:
        lodsb
        cmp al, GUARD_BYTE
        jne .overrun
        loop .next
        ret
.overrun:
        mov ah, 40h
        mov bx, 1
        mov cx, overrun_message_length
        mov dx, overrun_message
        int 21h
        mov ax, 4C03h
        int 21h
%endif

; Try the current directory, then each PATH entry. Exits the program when "win" ran;
; returns when it was found nowhere or could not be started.
search_and_run:
        mov di, candidate
        call try_directory
        call find_path_value        ; ES:SI = the value of PATH, or CF when it is not set
        jc .done
.entry:
        mov di, candidate
        xor dx, dx                  ; set when the entry does not fit
.copy:
        mov al, [es:si]
        test al, al
        jz .end_of_entry
        inc si
        cmp al, ';'
        je .end_of_entry
        cmp di, candidate + CANDIDATE_SIZE - 1 - WIN_NAME_SIZE
        jae .too_long
        mov [di], al
        inc di
        jmp .copy
.too_long:
        inc dx
        jmp .copy
.end_of_entry:
        mov [path_position], si
        test dx, dx
        jnz .next
        cmp di, candidate
        je .next                    ; an empty entry
        mov al, [di - 1]
        cmp al, '\'
        je .try
        cmp al, '/'
        je .try
        cmp al, ':'
        je .try
        mov byte [di], '\'
        inc di
.try:
        call try_directory
.next:
        mov es, [environment_segment]
        mov si, [path_position]
        cmp byte [es:si], 0         ; the end of the value
        jne .entry
.done:
        ret

; ES:SI = the text after "PATH=" in the environment; CF set when there is no PATH.
find_path_value:
        mov es, [psp_segment]
        mov ax, [es:2Ch]
        mov [environment_segment], ax
        test ax, ax
        jz .none
        mov es, ax
        xor di, di
        mov cx, ENV_LIMIT
.variable:
        cmp byte [es:di], 0
        je .none
        push cx
        push di
        mov si, path_variable
        mov cx, path_variable_size
        repe cmpsb
        pop di
        pop cx
        je .found
        xor al, al
        repne scasb
        jne .none
        jmp .variable
.found:
        lea si, [di + path_variable_size]
        clc
        ret
.none:
        stc
        ret

; DI = where "WIN.COM" and "WIN.EXE" go after a directory in the candidate buffer.
try_directory:
        mov [name_position], di
        mov si, win_com
        call try_candidate
        mov di, [name_position]
        mov si, win_exe
        ; falls through

; Put the name at DS:SI after the directory and run the candidate. Exits the program
; with the exit code of "win" when it ran; returns when the search should go on; leaves
; the search for no_windows on any other failure.
try_candidate:
        push ds
        pop es
        mov cx, WIN_NAME_SIZE
        rep movsb
        mov ax, ds
        mov [exec_tail_segment], ax
        mov [exec_fcb1_segment], ax
        mov [exec_fcb2_segment], ax
        mov [saved_sp], sp
        mov dx, candidate
        mov bx, exec_block
        mov ax, 4B00h
        int 21h
        ; MS-DOS 2 keeps no register across EXEC but CS:IP; restore the rest.
        cli
        mov bx, cs
        mov ss, bx
        mov sp, [cs:saved_sp]
        sti
        mov ds, bx
        mov es, bx
        jc .failed
        mov ah, 4Dh
        int 21h                     ; AL = exit code of "win"
        mov ah, 4Ch
        int 21h
.failed:
        cmp ax, ERROR_FILE_NOT_FOUND
        je .go_on
        cmp ax, ERROR_PATH_NOT_FOUND
        je .go_on
        cmp ax, ERROR_ACCESS_DENIED
        je .go_on
        cmp ax, ERROR_INVALID_DRIVE
        je .go_on
        mov sp, stack_top
        jmp no_windows
.go_on:
        ret

; ---------------------------------------------------------------------------------------
; Data

message:        db 'This program requires Microsoft Windows', 13, 10
message_length  equ $ - message

program_name:   db 'devezar.exe', 0
program_name_size equ $ - program_name

path_variable:  db 'PATH='
path_variable_size equ $ - path_variable

win_com:        db 'WIN.COM', 0
win_exe:        db 'WIN.EXE', 0

; A blank FCB (default drive, blank name) for both FCB slots of the child's PSP.
blank_fcb:      db 0
                times 11 db ' '
                times 25 db 0

exec_block:
                dw 0                ; environment: a copy of ours
                dw command_tail
exec_tail_segment:
                dw 0
                dw blank_fcb
exec_fcb1_segment:
                dw 0
                dw blank_fcb
exec_fcb2_segment:
                dw 0

%ifdef TEST_ARG0
test_argument0: db TEST_ARG0, 0
overrun_message: db 'path buffer overrun', 13, 10
overrun_message_length equ $ - overrun_message
GUARD_BYTE      equ 0A5h
%endif

; The path buffer lies in the file's data so that a test build can keep a guard area
; right behind it.
path_buffer:    times PATH_SIZE db 0
%ifdef TEST_ARG0
path_guard:     times 16 db GUARD_BYTE
path_guard_size equ $ - path_guard
%endif

image_end:

; ---------------------------------------------------------------------------------------
; Uninitialised data and the stack, in memory after the image

section bss vfollows=image nobits


bss_start:
psp_segment:            resw 1
environment_segment:    resw 1
path_position:          resw 1
name_position:          resw 1
saved_sp:               resw 1
command_tail:           resb TAIL_SIZE
candidate:              resb CANDIDATE_SIZE
                        resb STACK_SIZE
stack_top:

file_size        equ HEADER_SIZE + (image_end - image_start)
extra_paragraphs equ (stack_top - bss_start + 15) / 16
