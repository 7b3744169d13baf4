"""The texts of the program's dialogue, as the tests expect them byte for byte."""

# The menu block and the choice prompt that follows it.
MENU = (b"\n------------\n1. Inserisci un nome\n2. Elimina un nome\n3. Visualizza la lista\n"
        b"4. Svuota la lista\n5. Fine\n------------\nInserisci la tua scelta ")
INSERT = b"Nome da inserire: "
REMOVE = b"Nome da eliminare: "
HEADER = b"-- Elenco dei nomi: --\n"
FOOTER = b"-- Fine elenco --\n"
REMOVED = b"Nome eliminato: "
EMPTY = b"Lista vuota\n"
MISSING = b"Il nome richiesto non esiste\n"
