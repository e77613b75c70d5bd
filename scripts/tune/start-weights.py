#!/usr/bin/env python3
"""The starting weights of the strong evaluation's tuning: the classic evaluation's values
(eval/tables.h) in the strong evaluation's features (eval/strong/features.h, in its order), and
modest first guesses for the terms the classic evaluation does not have, written as a weight
header that "torvo tune --start" reads.

Usage: scripts/tune/start-weights.py > /tmp/start-weights.h
"""
knight=[-20,-15,-10,-10,-10,-10,-15,-20,-15,-10,0,0,0,0,-10,-15,-10,0,5,5,5,5,0,-10,-10,0,5,10,10,5,0,-10,-10,0,5,10,10,5,0,-10,-10,0,5,5,5,5,0,-10,-15,-10,0,0,0,0,-10,-15,-20,-15,-10,-10,-10,-10,-15,-20]
bishop=[-10]*8+[-10,0,0,0,0,0,0,-10,-10,0,5,5,5,5,0,-10,-10,0,5,10,10,5,0,-10,-10,0,5,10,10,5,0,-10,-10,0,5,5,5,5,0,-10,-10,0,0,0,0,0,0,-10]+[-10]*8
rook=[-6,0,0,0,0,0,0,-6,4,13,13,13,13,13,13,4]+[-6,0,0,0,0,0,0,-6]*5+[0]*8
queen=[-24,-18,0,0,0,0,-18,-24,-18,0,8,8,8,8,0,-18,0,8,8,12,12,8,8,0,0,8,12,16,16,12,8,0,0,8,12,16,16,12,8,0,0,8,8,12,12,8,8,0,-18,0,8,8,8,8,0,-18,-24,-18,0,0,0,0,-18,-24]
kmid=[-40]*48+[-20]*8+[0,20,30,-20,0,-20,30,20]
kend=[0,20,40,50,50,40,20,0,20,40,50,60,60,50,40,20,40,50,60,70,70,60,50,40,50,60,70,75,75,70,60,50,50,60,70,75,75,70,60,50,40,50,60,70,70,60,50,40,20,40,50,60,60,50,40,20,0,20,40,50,50,40,20,0]
pawn=[0]*8+[20,30,40,40,40,40,30,20,10,15,20,20,20,20,15,10,6,9,12,12,12,12,9,6,2,4,6,8,8,6,4,2,1,2,3,-5,-5,3,2,1,0,0,0,-20,-20,0,0,0]+[0]*8
def half(t):  # rows from rank 8 down; half-board index 4*rank+file
    return [t[(7-r)*8+f] for r in range(8) for f in range(4)]
W=[]
def add(mg,eg,n=1):
    for _ in range(n): W.append([mg,eg])
for v in (100,400,400,600,1200): add(v,v)
for t in (pawn,knight,bishop,rook,queen):
    for v in half(t): add(v,v)
for a,b in zip(half(kmid),half(kend)): add(a,b)
add(-22,-22); add(-18,-18); add(-8,-8); add(4,4); add(0,0)
passed=[0,40,45,50,64,82,107,0]
for v in passed: add(v,v)
for v in [0,0,0,0,5,10,20,0]: add(0,v)      # free path
for v in [0,0,0,-2,-3,-5,-7,0]: add(0,v)    # own king distance
for v in [0,0,0,2,3,5,7,0]: add(0,v)        # enemy king distance
for v in [-6,-4,0,2,4,5,6,7,8]: add(v,0)
for v in [-6,-2,0,1,2,2,3,3,4,4,5,5,6,7]: add(v,0)
for v in [-4,-2,0,1,1,1,2,2,2,3,3,3,4,4,4]: add(v,0)
for v in [6,6,4,2,0,-2,-4,-6]: add(v,v)
add(12,0); add(4,0); add(-5,0); add(-12,0)
add(22,22); add(22,22); add(22,22); add(22,22)
add(40,0)      # bishop pair
add(-10,0)     # open files by the king
for v in (5,3,3,5): add(v,0)  # zone attacks
for v in (0,5,15,30,45): add(v,0)  # attackers
add(30,30); add(20,20); add(20,20); add(5,10); add(15,15)
add(5,10)      # tempo
add(0,-4)      # kings' distance
add(0,10)      # bare king's distance from the centre, side ahead
add(0,-5)      # kings' distance, side ahead

lines = ["// Starting weights of torvo tune (scripts/tune/start-weights.py): the classic evaluation's values.",
         "#ifndef TORVO_EVAL_STRONG_WEIGHTS_H", "#define TORVO_EVAL_STRONG_WEIGHTS_H", "",
         "namespace strongweights {", "", f"constexpr int kCount = {len(W)};", "",
         "// clang-format off", "constexpr int kWeights[kCount][2] = {"]
lines += ["    {%5d, %5d}," % (mg, eg) for mg, eg in W]
lines += ["};", "// clang-format on", "", "}  // namespace strongweights", "", "#endif"]
print("\n".join(lines))
