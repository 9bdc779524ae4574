// Key codes as keyPressed and keyReleased receive them, and as the key events
// carry them: characters as their byte value 0..255, special keys as GLUT's
// code with bit 8 set (OF_KEY_MODIFIER | code), 256..511.
#pragma once

enum {
    // --- Characters ---
    OF_KEY_BACKSPACE = 8,
    OF_KEY_TAB = 9,
    OF_KEY_RETURN = 13,
    OF_KEY_ESC = 27,  // ends the program after the application and the listeners have seen it
    OF_KEY_DEL = 127,

    // --- Special keys ---
    OF_KEY_MODIFIER = 0x100,  // the bit that marks a special key
    OF_KEY_F1 = 0x101,
    OF_KEY_F2 = 0x102,
    OF_KEY_F3 = 0x103,
    OF_KEY_F4 = 0x104,
    OF_KEY_F5 = 0x105,
    OF_KEY_F6 = 0x106,
    OF_KEY_F7 = 0x107,
    OF_KEY_F8 = 0x108,
    OF_KEY_F9 = 0x109,
    OF_KEY_F10 = 0x10A,
    OF_KEY_F11 = 0x10B,
    OF_KEY_F12 = 0x10C,
    OF_KEY_LEFT = 0x164,
    OF_KEY_UP = 0x165,
    OF_KEY_RIGHT = 0x166,
    OF_KEY_DOWN = 0x167,
    OF_KEY_PAGE_UP = 0x168,
    OF_KEY_PAGE_DOWN = 0x169,
    OF_KEY_HOME = 0x16A,
    OF_KEY_END = 0x16B,
    OF_KEY_INSERT = 0x16C,
    // Modifier keys, pressed alone; reported where GLUT reports them (freeglut does).
    OF_KEY_SHIFT_L = 0x170,
    OF_KEY_SHIFT_R = 0x171,
    OF_KEY_CTRL_L = 0x172,
    OF_KEY_CTRL_R = 0x173,
    OF_KEY_ALT_L = 0x174,
    OF_KEY_ALT_R = 0x175,
};
