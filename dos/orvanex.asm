; ORVANEX.COM: the door as the board sees it, on a DOS machine (a DOS emulator)
; whose host runs orvanex-bridge over a folder that the emulator mounts.
;
; The board runs it from the node's folder with the door's command tail. It
; writes one request into the folder that ORVANEX_QUEUE names (under a
; temporary name, read back to see that it reached the disk whole, then
; renamed, so the bridge never reads half of it), waits for the answer paired
; with it by its id, prints the door's console byte for byte, deletes the
; answer and ends with exit code 0. While it waits it writes its waiting file
; again every second or so: the bridge runs the door only while that file's
; time says that someone still waits for the answer. When no answer comes
; within ORVANEX_WAIT seconds (DEFAULT_WAIT_SECONDS by default) it takes its
; request back, says so in one line and ends, so the board goes on without the
; door. When the bridge has taken the request already, the door may be
; running: the answer is then waited for up to TAKEN_WAIT_SECONDS more, and a
; line that says the door may have run ends the wait when none comes.
;
; Others may write in the queue folder too, and the emulator follows the
; host's links: ORVANEX.COM makes each file it writes there new, after
; deleting whatever had its name, and writes its waiting file again through
; the handle it made it with, never opening a name it did not make.
;
; The queue protocol's names, texts and limits are those of
; src/bridge/protocol.h, the host's side of it, which describes the protocol
; in full; the values below that it states are checked against it by
; tests/bridge/protocol_test.cc.
;
; Waiting file NAME.WAI, written before the request and again while waiting:
;     ORVANEX WAITING <name>-<stamp>
; Request (every line ends with CR LF; the tail is the program segment
; prefix's, verbatim, its leading blank included):
;     ORVANEX REQUEST
;     ID <name>-<stamp>
;     WAIT <seconds>
;     FOLDER <drive>:\<current folder>
;     TAIL<tail>
; <name> is the CRC-32 of the node's folder in 8 hex digits, the name of the
; node's files in the queue (NAME.WAI, NAME.TMP, NAME.REQ, NAME.ANS); <stamp>
; is the date and time of the request in 8 hex digits. Answer: the line
; "ORVANEX ANSWER <name>-<stamp>" and more header lines, a blank line, then
; the console bytes; the header, its blank line included, is at most
; MAX_ANSWER_HEADER bytes.
;
; Build: nasm -f bin -o ORVANEX.COM orvanex.asm

        cpu 386
        bits 16
        org 100h

; The queue protocol's values (src/bridge/protocol.h's names beside them).
MAX_REQUEST          equ 512            ; kMaxRequestBytes
MAX_ANSWER_HEADER    equ 512            ; kMaxAnswerHeaderBytes
DEFAULT_WAIT_SECONDS equ 60             ; kDefaultWaitSeconds
; How much longer the answer is waited for once the bridge has taken the
; request: the door's own run, at most (the bridge keeps an answer no one
; took as long).
TAKEN_WAIT_SECONDS   equ 600            ; kTakenWaitSeconds
; The waiting file is written again at least this often while waiting.
HEARTBEAT_SECONDS    equ 2              ; kHeartbeatSeconds

TICKS_PER_DAY   equ 1800B0h
; The waiting file is written every second or so: half the heartbeat's most,
; in ticks of the BIOS clock (18.2 a second).
HEARTBEAT_TICKS equ HEARTBEAT_SECONDS * 182 / 20
MAX_QUEUE       equ 64
MAX_WAIT_VALUE  equ 64
BUFFER_SIZE     equ 512

start:
        cld
        mov byte [taken], 0             ; a .COM's memory past its file is not cleared
        mov byte [waiting], 0
        ; The tail first, before anything can use the PSP's buffer at 80h.
        xor cx, cx
        mov cl, [80h]
        cmp cl, 126
        jbe .tail_fits
        mov cl, 126
.tail_fits:
        mov si, 81h
        mov di, tail
        xor bx, bx
.copy_tail:                             ; up to the length, or a CR before it
        jcxz .tail_done
        lodsb
        cmp al, 0Dh
        je .tail_done
        stosb
        inc bx
        dec cx
        jmp .copy_tail
.tail_done:
        mov [tail_len], bx

        ; The queue folder, with its name's last blanks dropped.
        mov si, env_queue
        mov di, queue
        mov cx, MAX_QUEUE
        call find_env
        jc no_queue
        mov bx, ax
        mov di, queue
        call trim_blanks
        mov [queue_len], bx
        or bx, bx
        jz no_queue
        cmp ax, MAX_QUEUE               ; the whole name, not one cut to fit
        jae no_queue

        ; The wait in seconds: ORVANEX_WAIT, its last blanks dropped, when it
        ; is set; the default when it is not, or is not a wait (said so).
        mov dword [wait_seconds], DEFAULT_WAIT_SECONDS
        mov si, env_wait
        mov di, wait_value
        mov cx, MAX_WAIT_VALUE
        call find_env
        jc .have_wait
        mov bx, ax
        mov di, wait_value
        call trim_blanks
        call parse_wait
        jnc .have_wait
        mov di, buffer
        mov si, text_bad_wait1
        call put_string
        mov si, wait_value
        call put_string
        mov si, text_bad_wait2
        call put_string
        mov eax, DEFAULT_WAIT_SECONDS
        call put_decimal
        mov si, text_bad_wait3
        call put_string
        call print_buffer
.have_wait:
        ; ticks = seconds * 182 / 10 (the BIOS clock ticks 18.2 times a second)
        mov eax, [wait_seconds]
        mov ecx, 182
        mul ecx
        mov ecx, 10
        div ecx
        inc eax
        mov [wait_ticks], eax
        mov eax, [wait_seconds]
        mov di, wait_text
        call put_decimal
        mov byte [di], 0

        ; The node's folder: the current drive and folder.
        mov ah, 19h
        int 21h
        add al, 'A'
        mov [folder], al
        mov byte [folder + 1], ':'
        mov byte [folder + 2], '\'
        mov ah, 47h
        xor dl, dl
        mov si, folder + 3
        int 21h

        ; The queue's names begin with the folder and a backslash.
        mov si, queue
        mov di, prefix
        mov cx, [queue_len]
        rep movsb
        mov al, [di - 1]
        cmp al, '\'
        je .prefix_done
        cmp al, ':'
        je .prefix_done
        mov al, '\'
        stosb
.prefix_done:
        mov [prefix_end], di

        ; The name: the CRC-32 of the node's folder. Each node has its own,
        ; so no other node's request or answer can take its place.
        mov si, folder
        mov eax, 0FFFFFFFFh
.crc_byte:
        movzx edx, byte [si]
        or dl, dl
        jz .crc_done
        xor al, dl
        mov cx, 8
.crc_bit:
        shr eax, 1
        jnc .crc_next
        xor eax, 0EDB88320h
.crc_next:
        loop .crc_bit
        inc si
        jmp .crc_byte
.crc_done:
        not eax
        mov di, id_text
        call put_hex
        call make_names
        ; What an earlier run on this node left: an answer it no longer
        ; waited for, a request the bridge never took.
        mov dx, name_ans
        mov ah, 41h
        int 21h
        mov dx, name_req
        mov ah, 41h
        int 21h

        ; The stamp after the name: the day of the month and the time of day
        ; in hundredths, which pairs the answer with this very request.
        mov ah, 2Ah
        int 21h
        movzx ebx, dl
        shl ebx, 24
        mov ah, 2Ch
        int 21h
        mov [clock], cx                 ; CH hours, CL minutes
        mov [clock + 2], dx             ; DH seconds, DL hundredths
        movzx eax, byte [clock + 1]
        imul eax, eax, 60
        movzx edx, byte [clock]
        add eax, edx
        imul eax, eax, 60
        movzx edx, byte [clock + 3]
        add eax, edx
        imul eax, eax, 100
        movzx edx, byte [clock + 2]
        add eax, edx
        or eax, ebx
        mov di, stamp_text
        call put_hex
        mov byte [id_dash], '-'
        call get_ticks
        mov [last_ticks], eax

        ; The waiting file, before the request: the bridge runs the door only
        ; while it is there and fresh.
        mov di, waiting_line
        mov si, text_waiting
        call put_string
        mov si, id_text
        call put_string
        mov si, text_crlf
        call put_string
        sub di, waiting_line
        mov [waiting_len], di
        ; It is kept open until the end: each beat writes through its handle,
        ; never through the name again.
        mov dx, name_wai
        call create_new
        jc cannot_write
        mov [waiting_handle], ax
        mov byte [waiting], 1           ; from here on closed and deleted at the end
        call write_waiting
        jc cannot_write

        ; The request.
.request:
        mov di, buffer
        mov si, text_request
        call put_string
        mov si, text_crlf
        call put_string
        mov si, text_id
        call put_string
        mov si, id_text
        call put_string
        mov si, text_crlf
        call put_string
        mov si, text_wait
        call put_string
        mov si, wait_text
        call put_string
        mov si, text_crlf
        call put_string
        mov si, text_folder
        call put_string
        mov si, folder
        call put_string
        mov si, text_crlf
        call put_string
        mov si, text_tail
        call put_string
        mov si, tail
        mov cx, [tail_len]
        rep movsb
        mov si, text_crlf
        call put_string
        mov cx, di
        sub cx, buffer
        mov [request_len], cx
        mov dx, name_tmp
        call create_new
        jc cannot_write                 ; nothing made, nothing to delete
        mov bx, ax
        mov si, buffer
        mov cx, [request_len]
        call write_and_close
        jc .not_written
        call check_request
        jc .not_written
        mov dx, name_tmp                ; the whole request takes its name
        mov di, name_req
        mov ah, 56h
        int 21h
        jc .not_written
        jmp wait_for_answer
.not_written:
        mov dx, name_tmp
        mov ah, 41h
        int 21h
        jmp cannot_write

; Reads the request file back and compares it with the request in the buffer
; (request_len bytes): CF when it cannot be read or differs. A DOS emulator
; may say a write on a full host disk was done while the host file stays
; empty; this is what catches it.
check_request:
        mov ax, 3D00h                   ; open for reading
        mov dx, name_tmp
        int 21h
        jc .ret
        mov bx, ax
        mov dx, check
        mov cx, [request_len]
        inc cx                          ; one more: a longer file differs too
        call read_full
        pushf
        push ax
        mov ah, 3Eh
        int 21h
        pop ax
        popf
        jc .ret
        cmp ax, [request_len]
        jne .differs
        mov cx, ax
        mov si, buffer
        mov di, check
        repe cmpsb
        je .ret                         ; CF clear (the compare's equal)
.differs:
        stc
.ret:
        ret

; Waits for the answer, looking for it at each tick of the clock and idling
; between them, and writes the waiting file again every HEARTBEAT_TICKS.
wait_for_answer:
        ; The line the answer must begin with.
        mov di, answer_line
        mov si, text_answer
        call put_string
        mov si, id_text
        call put_string
        mov si, text_crlf
        call put_string
        sub di, answer_line
        mov [answer_line_len], di
        mov dword [elapsed], 0
        mov dword [last_beat], 0
.look:
        call take_answer                ; ends the program when it is there
        mov eax, [elapsed]
        cmp eax, [wait_ticks]
        jae timed_out
        sub eax, [last_beat]
        cmp eax, HEARTBEAT_TICKS
        jb .idle
        call beat
.idle:
        mov ax, 1680h                   ; give the time slice back (multitaskers)
        int 2Fh
        sti
        hlt                             ; until the next interrupt
        call get_ticks
        cmp eax, [last_ticks]
        je .idle
        mov ebx, eax
        sub eax, [last_ticks]
        jns .forward
        add eax, TICKS_PER_DAY          ; past midnight
.forward:
        add [elapsed], eax
        mov [last_ticks], ebx
        jmp .look

; Writes the waiting file again, the same bytes from its start, so that its
; time moves on. A failure is let be: the next beat tries again, and the
; bridge at worst finds it stale and does not run the door.
beat:
        mov eax, [elapsed]
        mov [last_beat], eax
        ; falls through

; Writes the waiting line into the waiting file through its handle, from the
; file's start, and commits it, so that the host file holds the bytes and its
; time moves on. DOSBox keeps a write in its own buffer through the commit
; and hands it to the host file at the handle's next seek: the seek back to
; the start after the write is what does it there. CF on any failure, a
; short write's included.
write_waiting:
        call waiting_to_start
        jc .ret
        mov si, waiting_line
        mov cx, [waiting_len]
        call write_all
        jc .ret
        call waiting_to_start
        jc .ret
        mov ah, 68h                     ; commit
        int 21h
.ret:
        ret

; Moves the waiting file's handle, into BX, to the file's start; CF when it
; cannot.
waiting_to_start:
        mov bx, [waiting_handle]
        mov ax, 4200h
        xor cx, cx
        xor dx, dx
        int 21h
        ret

; Opens the answer; when it is there and is this request's, prints its console
; bytes, deletes it and ends the program. An answer to an earlier request of
; this node, or one whose header does not end within MAX_ANSWER_HEADER bytes,
; is deleted, and the wait goes on.
take_answer:
        mov ax, 3D40h                   ; open for reading, deny none
        mov dx, name_ans
        int 21h
        jnc .open
        ret
.open:
        mov [handle], ax
        mov bx, ax
        mov cx, MAX_ANSWER_HEADER
        mov dx, buffer
        call read_full
        jc .foreign
        mov cx, [answer_line_len]
        cmp ax, cx
        jb .foreign
        mov [read_len], ax
        mov si, buffer
        mov di, answer_line
        repe cmpsb
        jne .foreign
        ; The console begins after the blank line that ends the header.
        mov si, buffer
        add si, [answer_line_len]
        sub si, 2
        mov cx, buffer
        add cx, [read_len]
        sub cx, 3
.find_body:
        cmp si, cx
        jae .foreign
        cmp dword [si], 0A0D0A0Dh
        je .body
        inc si
        jmp .find_body
.body:
        add si, 4
        mov dx, si
        mov cx, buffer
        add cx, [read_len]
        sub cx, si
.print:
        jcxz .read_more
        mov bx, 1
        mov ah, 40h
        int 21h
.read_more:
        mov bx, [handle]
        mov ah, 3Fh
        mov cx, BUFFER_SIZE
        mov dx, buffer
        int 21h
        jc .done
        mov cx, ax
        or cx, cx
        jz .done
        jmp .print
.done:
        mov ah, 3Eh
        mov bx, [handle]
        int 21h
        mov dx, name_ans
        mov ah, 41h
        int 21h
        jmp end_run
.foreign:
        mov ah, 3Eh
        mov bx, [handle]
        int 21h
        mov dx, name_ans
        mov ah, 41h
        int 21h
        ret

; The wait is over: the request is taken back, so that the bridge does not
; run it later. When it cannot be, the bridge has taken it (or holds it open)
; and the door may be running: its answer is waited for a while longer, for
; a door is never left half run unsaid. At the end of that longer wait the
; request is taken back once more: the bridge puts it back when it refused
; it and could not write its answer, and then the door did not run.
timed_out:
        cmp byte [taken], 0
        jne .gave_up
        mov dx, name_req
        mov ah, 41h
        int 21h
        jc .taken
.not_run:
        mov di, buffer
        mov si, text_timeout1
        call put_string
        mov si, queue
        call put_string
        mov si, text_timeout2
        call put_string
        mov si, wait_text
        call put_string
        mov si, text_timeout3
        call put_string
        jmp say_and_end
.taken:
        mov byte [taken], 1
        add dword [wait_ticks], TAKEN_WAIT_SECONDS * 182 / 10
        jmp wait_for_answer.idle
.gave_up:
        mov dx, name_req
        mov ah, 41h
        int 21h
        jnc .not_run
        mov di, buffer
        mov si, text_taken1
        call put_string
        mov eax, TAKEN_WAIT_SECONDS
        call put_decimal
        mov si, text_taken2
        call put_string
        jmp say_and_end

no_queue:
        mov di, buffer
        mov si, text_no_queue
        call put_string
        jmp say_and_end

cannot_write:
        mov di, buffer
        mov si, text_cannot1
        call put_string
        mov si, queue
        call put_string
        mov si, text_cannot2
        call put_string
        ; falls through

; Prints the buffer up to DI and ends the run.
say_and_end:
        call print_buffer
        ; falls through

; Ends the run with exit code 0, closing and deleting the waiting file once
; it is there.
end_run:
        cmp byte [waiting], 0
        je .exit
        mov bx, [waiting_handle]
        mov ah, 3Eh
        int 21h
        mov dx, name_wai
        mov ah, 41h
        int 21h
.exit:
        mov ax, 4C00h
        int 21h

; --- Helpers ----------------------------------------------------------------

; Prints the buffer up to DI on standard output.
print_buffer:
        mov cx, di
        sub cx, buffer
        mov dx, buffer
        mov bx, 1
        mov ah, 40h
        int 21h
        ret

; create_new: creates the file named at DX as a new one, its handle in AX;
; CF when it cannot. Whatever has the name in the queue is deleted first, and
; the file is then made only where no name is: what others put in the queue
; folder (a link to a file elsewhere, which the emulator would follow) is
; never opened for writing, nor emptied.
create_new:
        mov ah, 41h                     ; "not found" is what is hoped for
        int 21h
        mov ah, 5Bh                     ; create new: fails when the name is there
        xor cx, cx                      ; the attributes of a file created
        int 21h
        ret

; write_and_close: writes CX bytes at SI to the file BX and closes it; CF on
; any failure, a short write's included.
write_and_close:
        call write_all
        setc dl
        mov ah, 3Eh
        int 21h
        jc .ret
        shr dl, 1                       ; CF from the write
.ret:
        ret

; write_all: writes CX bytes at SI to the file BX; CF on a failed or short
; write.
write_all:
        mov dx, si
        mov ah, 40h
        int 21h
        jc .ret
        cmp ax, cx                      ; CF when fewer
.ret:
        ret

; read_full: reads from the file BX into DX up to CX bytes, with as many reads
; as it takes (a read may give fewer bytes than asked); AX is the bytes read,
; fewer than CX only at the file's end. CF on a failed read.
read_full:
        push si
        mov si, dx
.more:
        jcxz .done
        mov ah, 3Fh
        int 21h
        jc .failed
        or ax, ax
        jz .done
        add dx, ax
        sub cx, ax
        jmp .more
.done:
        mov ax, dx
        sub ax, si
        clc
.failed:
        pop si
        ret

; find_env: looks up the environment string whose name, with its '=', is the
; NUL-ended text at SI; copies its value (at most CX bytes) to DI, NUL-ended.
; CF set when there is none; else AX is the value's length.
find_env:
        push es
        mov es, [2Ch]
        xor bx, bx
.next:
        cmp byte [es:bx], 0
        je .none
        push si
.compare:
        lodsb
        or al, al
        jz .match
        cmp al, [es:bx]
        jne .skip
        inc bx
        jmp .compare
.skip:
        pop si
.to_end:
        cmp byte [es:bx], 0
        je .past_end
        inc bx
        jmp .to_end
.past_end:
        inc bx
        jmp .next
.match:
        pop si
        xor ax, ax
.copy:
        mov dl, [es:bx]
        or dl, dl
        jz .copied
        cmp ax, cx
        jae .copied
        mov [di], dl
        inc di
        inc bx
        inc ax
        jmp .copy
.copied:
        mov byte [di], 0
        pop es
        clc
        ret
.none:
        pop es
        stc
        ret

; Drops the blanks at the end of the text at DI, BX bytes long, and leaves
; its new length in BX (a batch file's SET keeps the blanks a line ends with).
trim_blanks:
        or bx, bx
        jz .done
        cmp byte [di + bx - 1], ' '
        jne .done
        dec bx
        mov byte [di + bx], 0
        jmp trim_blanks
.done:
        ret

; Parses wait_value as 1 to 5 decimal digits, not all zeros, into
; wait_seconds; CF on anything else. Leading zeros are taken ("007" is 7):
; the request carries the number without them.
parse_wait:
        mov si, wait_value
        xor eax, eax
        xor cx, cx
.digit:
        movzx edx, byte [si]
        or dl, dl
        jz .end
        sub dl, '0'
        cmp dl, 9
        ja .bad
        imul eax, eax, 10
        add eax, edx
        inc si
        inc cx
        cmp cx, 5
        ja .bad
        jmp .digit
.end:
        or eax, eax                     ; no digits, or a wait of none
        jz .bad
        mov [wait_seconds], eax
        clc
        ret
.bad:
        stc
        ret

; Writes EAX as 8 upper-case hex digits at DI, NUL-ended.
put_hex:
        mov cx, 8
.digit:
        rol eax, 4
        mov bl, al
        and bl, 0Fh
        add bl, '0'
        cmp bl, '9'
        jbe .store
        add bl, 'A' - '0' - 10
.store:
        mov [di], bl
        inc di
        loop .digit
        mov byte [di], 0
        ret

; Writes EAX in decimal at DI; DI ends after the digits.
put_decimal:
        mov ecx, 10
        xor bx, bx
.divide:
        xor edx, edx
        div ecx
        push dx
        inc bx
        or eax, eax
        jnz .divide
.store:
        pop ax
        add al, '0'
        stosb
        dec bx
        jnz .store
        ret

; Copies the NUL-ended text at SI to DI, leaving DI after it (no NUL).
put_string:
        lodsb
        or al, al
        jz .done
        stosb
        jmp put_string
.done:
        ret

; Fills in the queue's four names for the id in id_text (its first 8 bytes).
make_names:
        mov di, name_wai
        mov si, ext_wai
        call make_name
        mov di, name_tmp
        mov si, ext_tmp
        call make_name
        mov di, name_req
        mov si, ext_req
        call make_name
        mov di, name_ans
        mov si, ext_ans
        ; falls through
make_name:
        push si
        mov si, prefix
        mov cx, [prefix_end]
        sub cx, prefix
        rep movsb
        mov si, id_text
        mov cx, 8
        rep movsb
        pop si
        mov cx, 5                       ; ".EXT" and its NUL
        rep movsb
        ret

; EAX: the BIOS tick count.
get_ticks:
        push es
        xor ax, ax
        mov es, ax
        mov eax, [es:46Ch]
        pop es
        ret

; --- Texts ------------------------------------------------------------------

env_queue       db 'ORVANEX_QUEUE=', 0
env_wait        db 'ORVANEX_WAIT=', 0
; The queue protocol's (src/bridge/protocol.h's names beside them).
ext_wai         db '.WAI', 0                    ; kWaiting
ext_tmp         db '.TMP', 0                    ; kTemporaryRequest
ext_req         db '.REQ', 0                    ; kRequest
ext_ans         db '.ANS', 0                    ; kAnswer
text_waiting    db 'ORVANEX WAITING ', 0        ; kWaitingLine
text_request    db 'ORVANEX REQUEST', 0         ; kRequestLine
text_id         db 'ID ', 0                     ; kIdKeyword
text_wait       db 'WAIT ', 0                   ; kWaitKeyword
text_folder     db 'FOLDER ', 0                 ; kFolderKeyword
text_tail       db 'TAIL', 0                    ; kTailKeyword
text_answer     db 'ORVANEX ANSWER ', 0         ; kAnswerLine
text_crlf       db 13, 10, 0
; What ORVANEX.COM says on the board's console.
text_no_queue   db 'Orvanex: ORVANEX_QUEUE is not set to the bridge', 27h, 's folder; the door did not run.', 13, 10, 0
text_bad_wait1  db 'Orvanex: ORVANEX_WAIT=', 0
text_bad_wait2  db ' is not a wait in seconds; waiting ', 0
text_bad_wait3  db ' seconds.', 13, 10, 0
text_cannot1    db 'Orvanex: cannot write a request in ', 0
text_cannot2    db '; the door did not run.', 13, 10, 0
text_timeout1   db 'Orvanex: no answer in ', 0
text_timeout2   db ' within ', 0
text_timeout3   db ' seconds: is the bridge serving that folder? The door did not run.', 13, 10, 0
text_taken1     db 'Orvanex: the bridge took the request but did not answer within ', 0
text_taken2     db ' more seconds; the door may have run.', 13, 10, 0

; --- Data (not in the file) -------------------------------------------------

section .bss
tail_len        resw 1
taken           resb 1
waiting         resb 1                  ; 1 once the waiting file is there
tail            resb 128
queue_len       resw 1
queue           resb MAX_QUEUE + 2
clock           resw 2
wait_value      resb MAX_WAIT_VALUE + 2
wait_text       resb 12
wait_seconds    resd 1
wait_ticks      resd 1
elapsed         resd 1
last_ticks      resd 1
last_beat       resd 1
id_text         resb 8
id_dash         resb 1
stamp_text      resb 10
folder          resb 72
prefix          resb MAX_QUEUE + 2
prefix_end      resw 1
name_wai        resb MAX_QUEUE + 16
name_tmp        resb MAX_QUEUE + 16
name_req        resb MAX_QUEUE + 16
name_ans        resb MAX_QUEUE + 16
handle          resw 1
read_len        resw 1
request_len     resw 1
waiting_handle  resw 1
waiting_len     resw 1
waiting_line    resb 48
answer_line     resb 48
answer_line_len resw 1
check           resb MAX_REQUEST + 2
buffer          resb BUFFER_SIZE + 256
