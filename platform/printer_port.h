// Print jobs of the real printer port (see printer_port.cpp).
#pragma once

// Ends the current print job: a file destination is closed, a piped command
// gets its end of input. The keyboard layer calls it before every wait for a key.
void printer_port_end_job();
