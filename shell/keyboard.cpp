// The key reader with its push-back queue and hotkey dispatch, and the sounds.
#include "shell/keyboard.h"

#include <time.h>

#include <cstdio>
#include <cstdlib>

#include "platform/recman/recman.h"
#include "shell/message_box.h"

namespace {

constexpr int QUEUE_SIZE = 10;
int queue[QUEUE_SIZE];
int queue_count = 0;
int queue_index = 0;

struct Hotkey {
    int key;
    uint8_t busy;  // 1 while its handler runs
    uint8_t nest;  // 1: may run while another hotkey's handler runs
    void (*handler)();
    Hotkey* next;
};

Hotkey* hot_head = nullptr;  // in registration order
Hotkey* hot_tail = nullptr;

constexpr uint32_t TICKS_PER_DAY = 0x1800B0;

bool can_be_hotkey(int key) {
    return (key >= KEY_F1 && key <= KEY_F10) || (key >= KEY_SHIFT_F1 && key <= KEY_ALT_F10) ||
           (key >= KEY_ALT_Q && key <= KEY_ALT_M);
}

bool any_busy() {
    for (Hotkey* h = hot_head; h; h = h->next)
        if (h->busy) return true;
    return false;
}

// Runs the first registration of key unless it (or, for nest 0, any hotkey)
// is already running: true when a handler ran.
bool dispatch(int key) {
    Hotkey* h = hot_head;
    while (h && h->key != key) h = h->next;
    if (!h || h->busy) return false;
    if (!h->nest && any_busy()) return false;
    h->busy = 1;
    h->handler();
    // The handler may have unregistered its own hotkey; clear busy only on a
    // node that is still in the list.
    for (Hotkey* n = hot_head; n; n = n->next)
        if (n == h) n->busy = 0;
    return true;
}

}  // namespace

int key_ready() { return bios_key_ready(); }

int key_read_bios() {
    if (recman_in_transaction()) {
#ifdef VANTOR_CHECKS
        // Other users wait for this transaction's locks until the key comes.
        std::fputs("vantor: a key is awaited inside a write transaction\n", stderr);
        std::abort();
#endif
    } else {
        message_release();  // boxes held while a transaction was open
    }
    return bios_key_read();
}

int get_key() {
    for (;;) {
        int key;
        if (queue_count > 0) {
            key = queue[queue_index++];
            if (queue_index >= queue_count) queue_count = queue_index = 0;
        } else {
            key = key_read_bios();
        }
        if (key == KEY_INSERT) continue;
        if (hot_head && can_be_hotkey(key) && dispatch(key)) continue;
        return key;
    }
}

void key_push(int key) {
    if (queue_count < QUEUE_SIZE) queue[queue_count++] = key;
}

void key_flush() {
    queue_count = queue_index = 0;
    while (bios_key_ready()) bios_key_read();
}

void hotkey_register(int key, int nest, void (*handler)()) {
    if (!can_be_hotkey(key) || !handler) return;
    auto* h = static_cast<Hotkey*>(malloc(sizeof(Hotkey)));
    if (!h) return;
    *h = Hotkey{key, 0, static_cast<uint8_t>(nest ? 1 : 0), handler, nullptr};
    if (hot_tail)
        hot_tail->next = h;
    else
        hot_head = h;
    hot_tail = h;
}

int hotkey_unregister(int key) {
    Hotkey* prev = nullptr;
    for (Hotkey* h = hot_head; h; prev = h, h = h->next) {
        if (h->key != key) continue;
        if (prev)
            prev->next = h->next;
        else
            hot_head = h->next;
        if (hot_tail == h) hot_tail = prev;
        free(h);
        return 1;
    }
    return 0;
}

void hotkey_clear() {
    while (hot_head) {
        Hotkey* next = hot_head->next;
        free(hot_head);
        hot_head = next;
    }
    hot_tail = nullptr;
}

// The speaker is the terminal bell: one signal per beep or tune, and the
// program is not held for the tune's length.
void beep() { speaker_signal(); }
void tune_error() { speaker_signal(); }
void tune_verify() { speaker_signal(); }

void delay_ms(int ms) {
    if (ms < 0) ms = 0;
    uint32_t wait = static_cast<uint32_t>(ms / 64 + 2);
    uint32_t start = bios_ticks();
    for (;;) {
        uint32_t now = bios_ticks();
        // Counted as elapsed ticks, so the wait also ends across midnight.
        uint32_t elapsed = now >= start ? now - start : now + TICKS_PER_DAY - start;
        if (elapsed >= wait) return;
        timespec nap{0, 2'000'000};  // a tick is 55 ms; no need to spin
        nanosleep(&nap, nullptr);
    }
}
