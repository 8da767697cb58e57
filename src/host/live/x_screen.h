#pragma once

// The default X screen's DPI, as the server's -dpi or its monitor's size sets it, on SDL's X
// display; 0 where there is none.
float XScreenDpi();
