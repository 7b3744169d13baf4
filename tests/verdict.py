"""How the test scripts judge a run of the program and tell what went wrong."""


def first_difference(got: bytes, want: bytes, offset: int = 0) -> str:
    """Where got first departs from want, with the bytes around it; offset is
    where both start in the whole output."""
    at = next((i for i, (g, w) in enumerate(zip(got, want)) if g != w), min(len(got), len(want)))
    start = max(0, at - 40)
    return (f"output differs at byte {offset + at} (got {len(got)} bytes, want {len(want)})\n"
            f"  got:  {got[start:at + 40]!r}\n"
            f"  want: {want[start:at + 40]!r}")


def run_faults(got: bytes, want: bytes, status: int, want_status: int, errors: bytes) -> list:
    """What went wrong in a run: output other than want, another exit status,
    anything at all on standard error."""
    faults = [] if got == want else [first_difference(got, want)]
    faults += ending_faults(status, want_status, errors)
    return faults


def ending_faults(status: int, want_status: int, errors: bytes) -> list:
    """What went wrong in how a run ended: another exit status, or anything on standard error."""
    faults = []
    if status != want_status:
        faults.append(f"exit status {status}, want {want_status}")
    if errors:
        faults.append(f"standard error not empty: {errors[:400]!r}")
    return faults


def report(name: str, faults: list) -> int:
    """Prints each fault under name; the exit status of a test that found them."""
    for fault in faults:
        print(f"{name}: {fault}")
    return 1 if faults else 0
