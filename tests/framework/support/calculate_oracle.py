#!/usr/bin/env python3
"""Prints random arithmetic texts with the value Python's own parser and float arithmetic
give them, as the evaluator prints it (six significant digits): one "text<TAB>value" a line.
A text that divides by zero has no value and is printed with "0".

Usage: calculate_oracle.py SEED COUNT
"""
import ast
import random
import sys


def number(rng):
    form = rng.randrange(6)
    if form == 0:
        return str(rng.randrange(0, 1000))
    if form == 1:
        return "%d.%d" % (rng.randrange(0, 100), rng.randrange(0, 10000))
    if form == 2:
        return ".%d" % rng.randrange(1, 1000)
    if form == 3:
        return "%de%d" % (rng.randrange(1, 10), rng.randrange(0, 4))
    if form == 4:
        return "%d.%de-%d" % (rng.randrange(1, 10), rng.randrange(0, 100), rng.randrange(1, 4))
    return "%d." % rng.randrange(1, 100)


def expression(rng, depth):
    if depth == 0 or rng.random() < 0.25:
        text = number(rng)
    elif rng.random() < 0.15:
        text = "-" + expression(rng, depth - 1)
    else:
        operator = rng.choice("+-*/")
        text = expression(rng, depth - 1) + rng.choice(["", " "]) + operator + rng.choice(["", " "]) + \
            expression(rng, depth - 1)
    if depth > 0 and rng.random() < 0.4:
        text = "(" + text + ")"
    return text


class Floats(ast.NodeTransformer):
    def visit_Constant(self, node):
        return ast.copy_location(ast.Constant(float(node.value)), node)


def value(text):
    tree = ast.fix_missing_locations(Floats().visit(ast.parse(text, mode="eval")))
    try:
        return "%g" % eval(compile(tree, "<text>", "eval"))
    except ZeroDivisionError:
        return "0"


def main():
    rng = random.Random(int(sys.argv[1]))
    for _ in range(int(sys.argv[2])):
        text = expression(rng, rng.randrange(1, 7))
        if rng.random() < 0.1 and value(text) != "0":
            # Only the first statement's value is answered.
            print("%s;%s\t%s" % (text, expression(rng, 2), value(text)))
        else:
            print("%s\t%s" % (text, value(text)))


if __name__ == "__main__":
    main()
