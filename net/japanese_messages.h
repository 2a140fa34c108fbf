#pragma once

// Failure messages that pendrith, vintock and skarrow share. They are code page 932
// (Shift-JIS) bytes and are written as they are: nothing converts them for the console.

inline constexpr char socketFailedMessage[] =
    "\x83\x5c\x83\x50\x83\x62\x83\x67\x90\xb6\x90\xac\x82\xc9\x8e\xb8\x94\x73";  // ソケット生成に失敗
inline constexpr char bindFailedMessage[] =
    "\x83\x6f\x83\x43\x83\x93\x83\x68\x82\xc9\x8e\xb8\x94\x73";  // バインドに失敗
