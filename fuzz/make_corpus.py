#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into fuzz/corpus/<target>/.

The seeds are the edge cases of the value syntax and of the input records:
each value text of the syntax's edge cases, each as a single record typed at
a console and as a redirected record, and whole dialogues around them. Run it
again after changing the lists below; the files it writes are kept in the
repository.
"""
import os
import shutil

HERE = os.path.dirname(os.path.abspath(__file__))
CTRL_Z = "\x1a"

# Value texts: what parse_int_text sees, and what a line holds for one element.
VALUE_TEXTS = {
    "five": "5",
    "minus_17": "-17",
    "plus_leading_zeros": "+0042",
    "int_max": "2147483647",
    "int_max_plus_1": "2147483648",
    "int_min": "-2147483648",
    "int_min_minus_1": "-2147483649",
    "int_min_leading_zero": "-02147483648",
    "int_min_radix_10": "10#2147483648",
    "int_min_then_zero_byte": "-2147483648\x00junk",
    "int_min_then_ctrl_z": "-2147483648" + CTRL_Z,
    "hex_pattern_of_int_min": "16#80000000",
    "one_point_five": "1.5",
    "exponent": "1e3",
    "letters": "abc",
    "inner_minus": "5-3",
    "closing_parenthesis": "12)",
    "minus_alone": "-",
    "plus_alone": "+",
    "empty": "",
    "hex_ff": "16#FF",
    "radix_mark_alone_ff": "#ff",
    "binary_1010": "2#1010",
    "minus_octal_17": "-8#17",
    "hex_all_ones": "16#FFFFFFFF",
    "binary_32_ones": "2#" + "1" * 32,
    "binary_33_ones": "2#" + "1" * 33,
    "hex_nine_digits": "16#1" + "0" * 8,
    "radix_1": "1#0",
    "radix_37": "37#1",
    "radix_36_z": "36#z",
    "two_radix_marks": "16#1#2",
    "hex_g": "16#G",
    "radix_1_digit_5": "1#5",
    "hex_f_f": "16#F#F",
    "ctrl_z_ends_digits": "12" + CTRL_Z + "34",
    "ctrl_z_in_radix_digits": "16#1" + CTRL_Z,
    "radix_10_max": "10#2147483647",
    "radix_mark_no_digits": "16#",
    "zero_byte_in_digits": "12\x003",
    "high_byte": "1\xe9",
    "many_leading_zeros": "0" * 300 + "7",
    "long_digits": "9" * 270,
}

DIGITS = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"


def in_radix(value, radix):
    text = ""
    while True:
        text = DIGITS[value % radix] + text
        value //= radix
        if value == 0:
            return text


# Each radix at the top of its range: the largest 32-bit pattern, and one
# more, which either needs a further digit or wraps around in the last one.
for r in range(2, 37):
    top = 2147483647 if r == 10 else 4294967295
    VALUE_TEXTS["radix_%d_largest" % r] = "%d#%s" % (r, in_radix(top, r))
    VALUE_TEXTS["radix_%d_one_more" % r] = "%d#%s" % (r, in_radix(top + 1, r))

# Lines for one element: the value texts above plus the separators,
# repeat counts and forms around them.
ELEMENT_LINES = dict(VALUE_TEXTS)
ELEMENT_LINES.update({
    "blanks_around": "   -17   ",
    "two_values": "12 34",
    "comma_between": "12,34",
    "slash_after": "7/",
    "blank_line": "",
    "blanks_and_tabs": " \t \t",
    "comma_alone": ",",
    "comma_then_five": ",5",
    "slash_alone": "/",
    "repeat_3_of_5": "3*5",
    "repeat_3_null": "3*",
    "repeat_3_blank_9": "3* 9",
    "repeat_1_blank_9": "1* 9",
    "repeat_2_comma": "2*,",
    "repeat_0": "0*5",
    "repeat_negative": "-2*5",
    "repeat_empty": "*5",
    "repeat_twice": "2*3*4",
    "repeat_letter": "x*5",
    "apostrophes_5": "'5'",
    "quotes_5": '"5"',
    "parenthesised_5": "(5)",
    "empty_apostrophes": "''",
    "empty_parentheses": "()",
    "open_parenthesis_5": "(5",
    "quoted_abc": "'abc'",
    "quoted_doubled": "'it''s'",
    "unterminated_quote": "'12",
    "ctrl_z_alone": CTRL_Z,
    "digits_then_ctrl_z": "12" + CTRL_Z,
    "ctrl_z_between_digits": "1" + CTRL_Z + "2",
    "console_130": "1" + " " * 129,
    "console_131": "1" + " " * 130,
    "blanks_129_then_12345": " " * 129 + "12345",
    "cr_inside": "12\r34",
    "nul_and_high_bytes": "\x00\x80\xff 5",
})

# Whole inputs: eight elements (and a pause reply) a line each.
DIALOGUES = {
    "one_to_eight": ["1", "2", "3", "4", "5", "6", "7", "8", ""],
    "one_to_eight_no_reply": ["1", "2", "3", "4", "5", "6", "7", "8"],
    "one_to_eight_command": ["1", "2", "3", "4", "5", "6", "7", "8", "ver"],
    "reply_one_char": ["1", "2", "3", "4", "5", "6", "7", "8", "x \t"],
    "reply_leading_blank": ["1", "2", "3", "4", "5", "6", "7", "8", " x"],
    "reply_trailing_blanks": ["1", "2", "3", "4", "5", "6", "7", "8", "dir   \t"],
    "reply_200": ["1", "2", "3", "4", "5", "6", "7", "8", "e" * 200],
    "wrap_to_minus_2": ["2147483647", "0", "0", "0", "2", "0", "0", "0", ""],
    "wrap_to_zero": ["65536", "0", "0", "0", "65536", "0", "0", "0", ""],
    "int_min_fills_field": ["-2147483648", "0", "0", "0", "1", "0", "0", "0", ""],
    "sum_wraps": ["2147483647", "2147483647", "0", "0", "1", "0", "1", "0", ""],
    "all_zero": ["0"] * 8 + [""],
    "null_values": [",", "/", "3*", "''", "()", "2*,", "1* 9", ",5", ""],
    "radix_forms": ["16#FF", "#ff", "2#1010", "-8#17", "16#FFFFFFFF", "16#80000000", "36#z", "10#5", ""],
    "blank_lines_between": ["", "  ", "1", "\t", "2", "3", "", "4", "5", "6", "7", "8", ""],
    "bad_value_first": ["abc"],
    "bad_value_last": ["1", "2", "3", "4", "5", "6", "7", "16#G"],
    "parenthesis_across_lines": ["(5", "", " )"],
    "quote_across_lines": ["'1", "x'", "2", "3", "4", "5", "6", "7", "8", ""],
    "ctrl_z_line": ["1", "2", CTRL_Z],
}


# The terminal's typing (terminal_input_fuzzer.cpp): the mode at start, the
# capacity of each read request, then events: keys typed at once, a switch of
# the mode by another program, a hang-up.
TERMINAL_MODES = ["canonical", "canonical-eol", "key-by-key", "polling", "raw"]
TERMINAL_KEYS = "a12345678 \r\n\x04\x16#\x1a\x00z"
ELEMENTS_TYPED = "1\r2\r3\r4\r5\r6\r7\r8\r"
TERMINAL_RUNS = {
    "canonical_dialogue": ("canonical", [132] * 9 + [128], [ELEMENTS_TYPED, "a1 z\r"]),
    "canonical_ctrl_d_lines": ("canonical", [132] * 4, ["1\x04", "12\x04", "\x04"]),
    "canonical_quoted_lf": ("canonical", [132] * 3, ["1\x16\n8\r", "\x16\n\x04", "2\r"]),
    "eol_lines": ("canonical-eol", [2, 132, 132, 132], ["1#2\r", "#\r", "a\x16##"]),
    "key_by_key_pasted": ("key-by-key", [1, 132, 132, 5], [ELEMENTS_TYPED + "a\x04z\r"]),
    "polling_hang_up": ("polling", [132, 132], ["1\r", "az", "hang-up"]),
    "raw_cr_lf": ("raw", [132] * 4, ["1\r\n2\r", "\n3\n\r\r"]),
    "switch_back_to_canonical": (
        "key-by-key", [132] * 9, ["1\r2\r3\r", ("switch", "canonical"), "4\r5\x046\r7\r8\r", "a1\r", "z\r"]),
    "switch_out_of_canonical": (
        "canonical", [132] * 9, ["1\r2\r", ("switch", "key-by-key"), "3\r4\r5\r6\r7\r8\ra1\rz\r"]),
    "switch_each_line": (
        "canonical", [132] * 6,
        ["1\r", ("switch", "raw"), "2\r\n", ("switch", "polling"), "3\r", ("switch", "canonical-eol"), "4#5\r"]),
}


def terminal_input(start, capacities, events):
    data = chr(TERMINAL_MODES.index(start)) + chr(len(capacities) - 1)
    data += "".join(chr(c - 1) for c in capacities)
    for event in events:
        if event == "hang-up":
            data += "\x06"
        elif isinstance(event, tuple):
            data += "\x05" + chr(TERMINAL_MODES.index(event[1]))
        else:
            for at in range(0, len(event), 32):
                keys = event[at:at + 32]
                data += chr((len(keys) - 1) << 3) + "".join(chr(TERMINAL_KEYS.index(k)) for k in keys)
    return data


def write(target, name, data):
    path = os.path.join(HERE, "corpus", target, name)
    with open(path, "wb") as f:
        f.write(data.encode("latin-1"))


def main():
    for target in ("parse_int_text", "list_reader", "input_path", "terminal_input"):
        directory = os.path.join(HERE, "corpus", target)
        shutil.rmtree(directory, ignore_errors=True)
        os.makedirs(directory)

    for name, text in VALUE_TEXTS.items():
        write("parse_int_text", name, text)

    # First byte: bit 0 console input, bit 1 add a line end, bit 2 console output.
    for name, line in ELEMENT_LINES.items():
        write("list_reader", "console_" + name, "\x05" + line)
        write("list_reader", "redirected_" + name, "\x02" + line + "\n")
        write("list_reader", "redirected_no_lf_" + name, "\x00" + line)

    # First byte: bit 0 console lines, bit 1 console output; bits 3-7: for a
    # console, long lines kept whole (8) and an aborted read before each line
    # (16); redirected, the number of piece lengths that follow (each plus 1).
    for name, lines in DIALOGUES.items():
        stream = "".join(line + "\r\n" for line in lines)
        write("input_path", "console_" + name, "\x03" + stream)
        write("input_path", "console_whole_aborted_" + name, chr(3 | 8 | 16) + stream)
        write("input_path", "redirected_" + name, "\x00" + stream)
        write("input_path", "redirected_lf_" + name, "\x02" + "".join(line + "\n" for line in lines))
        write("input_path", "pipe_" + name, chr(3 << 3) + "\x04\x00\x0b" + stream)
    # One line per element, each line one of the element edge cases.
    for name, line in ELEMENT_LINES.items():
        stream = line + "\r\n" + "1\r\n" * 7 + "\r\n"
        write("input_path", "first_element_" + name, "\x00" + stream)

    for name, (start, capacities, events) in TERMINAL_RUNS.items():
        write("terminal_input", name, terminal_input(start, capacities, events))


if __name__ == "__main__":
    main()
