// generated, do not edit by hand
