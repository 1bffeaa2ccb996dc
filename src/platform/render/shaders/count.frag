#version 300 es
// Counts the fragments a pixel shades: one step of the red channel each, blended by addition.
precision mediump float;
out vec4 fragColor;
void main() { fragColor = vec4(1.0 / 255.0, 0.0, 0.0, 0.0); }
