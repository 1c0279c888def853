// TfrmPesagem: plate entry (the plate, the registry editors and their pickers, trailers, silo, fixed tare).
#include "ticket/tfrmpesagem.h"

// Connects the plate-entry editors; called once while the window is created, before its first ticket.
void TfrmPesagem::iniciaPlaca() {}
